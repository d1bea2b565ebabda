// Port names: the built-in mapping, the port map, and the names that stand for no port.
#include "PortNames.h"
#include "PtyDevice.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

struct BuiltInCase {
    unsigned port;
    const char* device;
};

class BuiltInMapping : public testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInMapping, GivesTheDeviceOfEachRangeEdge)
{
    EXPECT_EQ(serial::builtInDevicePath(GetParam().port), GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(Ranges, BuiltInMapping,
                         testing::Values(BuiltInCase{0, ""}, BuiltInCase{1, "/dev/ttyS0"}, BuiltInCase{4, "/dev/ttyS3"},
                                         BuiltInCase{5, "/dev/ttyUSB0"}, BuiltInCase{36, "/dev/ttyUSB31"},
                                         BuiltInCase{37, "/dev/ttyACM0"}, BuiltInCase{68, "/dev/ttyACM31"},
                                         BuiltInCase{69, "/dev/ttyS4"}, BuiltInCase{96, "/dev/ttyS31"},
                                         BuiltInCase{97, ""}, BuiltInCase{255, ""}));

struct NameCase {
    const char* name;
    std::optional<unsigned> port;
};

class PortNumber : public testing::TestWithParam<NameCase> {};

TEST_P(PortNumber, IsReadOnlyFromTheDeviceForm)
{
    EXPECT_EQ(serial::comPortNumber(GetParam().name), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PortNumber,
    testing::Values(NameCase{R"(\\.\COM5)", 5}, NameCase{R"(\\.\COM12)", 12}, NameCase{R"(\\.\com7)", 7},
                    NameCase{R"(\\.\COM255)", 255}, NameCase{R"(\\.\COM256)", std::nullopt},
                    NameCase{R"(\\.\COM0)", std::nullopt}, NameCase{R"(\\.\COM05)", std::nullopt},
                    NameCase{R"(\\.\COM)", std::nullopt}, NameCase{R"(\\.\COM5x)", std::nullopt},
                    NameCase{R"(\\.\COM-5)", std::nullopt}, NameCase{"COM5", std::nullopt},
                    NameCase{R"(\\.\LPT1)", std::nullopt}, NameCase{"/dev/ttyS0", std::nullopt},
                    NameCase{"", std::nullopt}));

// Sets environment variables for one test and puts back what was there.
class Environment {
public:
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            it->second ? setenv(it->first.c_str(), it->second->c_str(), 1) : unsetenv(it->first.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST(PortMapDirectory, IsComlinePortsWhenSet)
{
    Environment environment;
    environment.set("COMLINE_PORTS", "/somewhere/ports");
    environment.set("XDG_CONFIG_HOME", "/config");
    EXPECT_EQ(serial::portMapDirectory(), "/somewhere/ports");
}

TEST(PortMapDirectory, IsUnderXdgConfigHomeOtherwise)
{
    Environment environment;
    environment.set("COMLINE_PORTS", nullptr);
    environment.set("XDG_CONFIG_HOME", "/config");
    EXPECT_EQ(serial::portMapDirectory(), "/config/comline/ports");
}

TEST(PortMapDirectory, IsUnderHomeConfigWithoutXdgConfigHome)
{
    Environment environment;
    environment.set("COMLINE_PORTS", nullptr);
    environment.set("XDG_CONFIG_HOME", nullptr);
    environment.set("HOME", "/home/someone");
    EXPECT_EQ(serial::portMapDirectory(), "/home/someone/.config/comline/ports");
}

TEST(DevicePathForName, TakesThePortMapEntryBeforeTheBuiltInMapping)
{
    PtyDevice device(7);
    EXPECT_EQ(serial::devicePathForName(R"(\\.\COM7)"), device.mapDirectory() + "/COM7");
    EXPECT_EQ(serial::devicePathForName(R"(\\.\COM8)"), "/dev/ttyUSB3");
}

class OpenByName : public testing::TestWithParam<const char*> {};

TEST_P(OpenByName, FailsAsAMissingPort)
{
    PtyDevice device(5);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(openPort(GetParam()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(NoSuchPort, OpenByName,
                         testing::Values(R"(\\.\COM0)", R"(\\.\COM256)", R"(\\.\COM05)", "COM5", R"(\\.\LPT1)", ""));

TEST(OpenByName, FailsForAPortMapEntryThatLeadsNowhere)
{
    PtyDevice device(5);
    ASSERT_EQ(symlink("/nonexistent/tty", (device.mapDirectory() + "/COM6").c_str()), 0);
    EXPECT_EQ(openPort(R"(\\.\COM6)"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    unlink((device.mapDirectory() + "/COM6").c_str());
}

TEST(OpenByName, RefusesARegularFile)
{
    PtyDevice device(5);
    const std::string file = device.mapDirectory() + "/not-a-tty";
    std::ofstream(file) << "contents";
    ASSERT_EQ(symlink(file.c_str(), (device.mapDirectory() + "/COM6").c_str()), 0);
    EXPECT_EQ(openPort(R"(\\.\COM6)"), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_INVALID_FUNCTION);
    unlink((device.mapDirectory() + "/COM6").c_str());
    unlink(file.c_str());
}

TEST(OpenByName, RefusesACharacterDeviceThatIsNoTty)
{
    PtyDevice device(5);
    ASSERT_EQ(symlink("/dev/null", (device.mapDirectory() + "/COM6").c_str()), 0);
    EXPECT_EQ(openPort(R"(\\.\COM6)"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    unlink((device.mapDirectory() + "/COM6").c_str());
}

}
