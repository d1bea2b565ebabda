// Port names: the built-in mapping, the port map, and the names that stand for no port.
#include "PortNames.h"
#include "OpenPort.h"
#include "PortMap.h"
#include "PtyDevice.h"
#include "RowName.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

struct BuiltInCase {
    const char* name;
    unsigned port;
    // Empty when the number has no device.
    const char* device;
};

class BuiltInMapping : public testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInMapping, GivesTheDeviceOfEachRangeEdge)
{
    EXPECT_EQ(serial::BuiltInDevicePath(GetParam().port), GetParam().device);
}

// The rows take both ends of each range and the numbers just outside. COM5 to COM36 run from
// ttyUSB0 to ttyUSB31 (36 - 5 = 31), and COM37 to COM68 do the same on ttyACM. COM69 goes on with
// ttyS4, where COM4 stopped at ttyS3. COM0 and COM97 fall outside and give an empty path.
INSTANTIATE_TEST_SUITE_P(Ranges, BuiltInMapping,
                         testing::Values(BuiltInCase{"COM0", 0, ""}, BuiltInCase{"COM1", 1, "/dev/ttyS0"},
                                         BuiltInCase{"COM4", 4, "/dev/ttyS3"}, BuiltInCase{"COM5", 5, "/dev/ttyUSB0"},
                                         BuiltInCase{"COM36", 36, "/dev/ttyUSB31"}, BuiltInCase{"COM37", 37, "/dev/ttyACM0"},
                                         BuiltInCase{"COM68", 68, "/dev/ttyACM31"}, BuiltInCase{"COM69", 69, "/dev/ttyS4"},
                                         BuiltInCase{"COM96", 96, "/dev/ttyS31"}, BuiltInCase{"COM97", 97, ""},
                                         BuiltInCase{"COM255", 255, ""}),
                         RowName());

struct NameCase {
    const char* name;
    const char* portName;
    std::optional<unsigned> port;
};

class PortNumber : public testing::TestWithParam<NameCase> {};

TEST_P(PortNumber, IsReadOnlyFromTheDeviceForm)
{
    EXPECT_EQ(serial::ComPortNumber(GetParam().portName), GetParam().port);
}

// A name counts only with the device prefix, COM in either case, and a number from 1 to 255 with
// no leading zero and nothing after it. COM255 is read as a number here although the built-in
// mapping has no device for it, as the two are separate steps.
INSTANTIATE_TEST_SUITE_P(
    Names, PortNumber,
    testing::Values(NameCase{"COM5", R"(\\.\COM5)", 5}, NameCase{"COM12", R"(\\.\COM12)", 12},
                    NameCase{"LowerCaseCom7", R"(\\.\com7)", 7}, NameCase{"COM255", R"(\\.\COM255)", 255},
                    NameCase{"COM256", R"(\\.\COM256)", std::nullopt}, NameCase{"COM0", R"(\\.\COM0)", std::nullopt},
                    NameCase{"LeadingZero", R"(\\.\COM05)", std::nullopt},
                    NameCase{"NoNumber", R"(\\.\COM)", std::nullopt},
                    NameCase{"LetterAfterTheNumber", R"(\\.\COM5x)", std::nullopt},
                    NameCase{"MinusSign", R"(\\.\COM-5)", std::nullopt},
                    NameCase{"WithoutTheDevicePrefix", "COM5", std::nullopt},
                    NameCase{"PrinterPort", R"(\\.\LPT1)", std::nullopt},
                    NameCase{"DevicePath", "/dev/ttyS0", std::nullopt}, NameCase{"Empty", "", std::nullopt}),
    RowName());

// Sets environment variables for one test and puts back what was there.
class Environment {
public:
    // A null value unsets the variable, which is not the same as setting it to an empty string.
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // Copies the old value before the variable is changed, because the pointer from getenv may
        // not stay valid after setenv. A variable that was not set is kept as nullopt, so that it
        // can be unset again.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment()
    {
        // Goes backwards so that a name set twice ends as it was before the first Set: the later
        // saved value is put back first and the earlier one over it.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? setenv(it->first.c_str(), it->second->c_str(), 1) : unsetenv(it->first.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// In the three variables, null means unset and an empty string means set but empty. An empty
// directory means that there is no port map.
struct PortMapCase {
    const char* name;
    const char* comlinePorts;
    const char* xdgConfigHome;
    const char* home;
    const char* directory;
};

class PortMap : public testing::TestWithParam<PortMapCase> {};

TEST_P(PortMap, IsTheFirstOfComlinePortsXdgConfigHomeAndHomeThatIsSet)
{
    Environment environment;
    // All three are set or unset for each row, so that the environment the tests run in cannot
    // decide the result.
    environment.Set("COMLINE_PORTS", GetParam().comlinePorts);
    environment.Set("XDG_CONFIG_HOME", GetParam().xdgConfigHome);
    environment.Set("HOME", GetParam().home);
    EXPECT_EQ(serial::PortMapDirectory(), GetParam().directory);
}

// COMLINE_PORTS names the directory itself, while the other two are only the base of a longer
// path: XDG_CONFIG_HOME gets /comline/ports added, and HOME gets /.config/comline/ports. The first
// row sets all three, so it also shows which one wins.
INSTANTIATE_TEST_SUITE_P(
    Variables, PortMap,
    testing::Values(PortMapCase{"ComlinePorts", "/somewhere/ports", "/config", "/home/someone", "/somewhere/ports"},
                    PortMapCase{"XdgConfigHome", nullptr, "/config", "/home/someone", "/config/comline/ports"},
                    PortMapCase{"Home", nullptr, nullptr, "/home/someone", "/home/someone/.config/comline/ports"},
                    PortMapCase{"EmptyCountsAsUnset", "", "", "/home/someone", "/home/someone/.config/comline/ports"},
                    PortMapCase{"NoneWithoutHome", nullptr, nullptr, nullptr, ""},
                    PortMapCase{"NoneWithAnEmptyHome", nullptr, nullptr, "", ""}),
    RowName());

TEST(DevicePathForName, IsTheBuiltInMappingWithoutAPortMap)
{
    Environment environment;
    // With all three unset there is no port map, so one that belongs to the user running the tests
    // cannot answer for COM5.
    environment.Set("COMLINE_PORTS", nullptr);
    environment.Set("XDG_CONFIG_HOME", nullptr);
    environment.Set("HOME", nullptr);
    EXPECT_EQ(serial::DevicePathForName(R"(\\.\COM5)"), "/dev/ttyUSB0");
}

TEST(DevicePathForName, TakesThePortMapEntryBeforeTheBuiltInMapping)
{
    // Makes a port map that holds only COM7 and points COMLINE_PORTS at it.
    PtyDevice device(7);
    // The result is the entry's own path, not the pty that the link leads to.
    EXPECT_EQ(serial::DevicePathForName(R"(\\.\COM7)"), device.PortDirectory() + "/COM7");
    // COM8 has no entry, so the built-in mapping answers: 8 - 5 = 3, hence ttyUSB3.
    EXPECT_EQ(serial::DevicePathForName(R"(\\.\COM8)"), "/dev/ttyUSB3");
}

struct MissingPortCase {
    const char* name;
    const char* portName;
};

class OpenByName : public testing::TestWithParam<MissingPortCase> {};

TEST_P(OpenByName, FailsAsAMissingPort)
{
    // COM5 leads to a live device here, so a name read too loosely, such as COM05 or COM5 without
    // its prefix, would open it instead of failing.
    PtyDevice device(5);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(OpenPort(GetParam().portName), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(NoSuchPort, OpenByName,
                         testing::Values(MissingPortCase{"COM0", R"(\\.\COM0)"}, MissingPortCase{"COM256", R"(\\.\COM256)"},
                                         MissingPortCase{"LeadingZero", R"(\\.\COM05)"},
                                         MissingPortCase{"WithoutTheDevicePrefix", "COM5"},
                                         MissingPortCase{"PrinterPort", R"(\\.\LPT1)"}, MissingPortCase{"Empty", ""}),
                         RowName());

TEST(OpenByName, FailsForAPortMapEntryThatLeadsNowhere)
{
    PtyDevice device(5);
    ASSERT_EQ(symlink("/nonexistent/tty", (device.PortDirectory() + "/COM6").c_str()), 0);
    EXPECT_EQ(OpenPort(R"(\\.\COM6)"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The link must go before the device does, because its destructor removes the directory with
    // rmdir, which works only on an empty one.
    unlink((device.PortDirectory() + "/COM6").c_str());
}

TEST(OpenByName, RefusesARegularFile)
{
    PtyDevice device(5);
    const std::string file = device.PortDirectory() + "/not-a-tty";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the port is opened.
    std::ofstream(file) << "contents";
    ASSERT_EQ(symlink(file.c_str(), (device.PortDirectory() + "/COM6").c_str()), 0);
    EXPECT_EQ(OpenPort(R"(\\.\COM6)"), INVALID_HANDLE_VALUE);
    // Either error will do here, while the dangling link and the device that is no tty each need
    // one exact value.
    EXPECT_TRUE(GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_INVALID_FUNCTION);
    unlink((device.PortDirectory() + "/COM6").c_str());
    unlink(file.c_str());
}

TEST(OpenByName, RefusesACharacterDeviceThatIsNoTty)
{
    PtyDevice device(5);
    // A check for a character device would let /dev/null through, so it takes a tty call to tell
    // it from a port.
    ASSERT_EQ(symlink("/dev/null", (device.PortDirectory() + "/COM6").c_str()), 0);
    EXPECT_EQ(OpenPort(R"(\\.\COM6)"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    unlink((device.PortDirectory() + "/COM6").c_str());
}

}
