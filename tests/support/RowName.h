// Names each test of a parameterised suite after its table row, so that a test's name is readable and the
// same in every build.
#pragma once

#include <string>
#include <tuple>

#include <gtest/gtest.h>

// The fourth argument of INSTANTIATE_TEST_SUITE_P. A row names itself in its `name`, in letters, digits and
// underscores (GoogleTest refuses any other name, and a name used twice); a row combined from several tables
// is named by its parts' names joined with underscores.
struct RowName {
    template <typename Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return NameOf(info.param);
    }

private:
    template <typename Row>
    static std::string NameOf(const Row& row)
    {
        return row.name;
    }

    template <typename... Parts>
    static std::string NameOf(const std::tuple<Parts...>& parts)
    {
        std::string name;
        std::apply([&name](const Parts&... part) { ((name += (name.empty() ? "" : "_") + NameOf(part)), ...); },
                   parts);
        return name;
    }
};
