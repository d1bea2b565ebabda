// The device vanishing under an open link: the script that made the null-modem pair removes it on request.
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Com.h"
#include "MessagePump.h"
#include "NullModemDevice.h"
#include "Receiver.h"

namespace {

using namespace std::chrono_literals;

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A test cannot end the pair from inside Wine: it leaves the file "vanish"
// in the folder that COMLINE_DEVICE_CONTROL names, scripts/windows-test.sh
// ends the pair and answers with the file "vanished".
bool RemoveDevice(const std::string& control)
{
    std::ofstream(control + "\\vanish").put('\n');
    return PumpUntil([&] { return FileExists(control + "\\vanished"); }, 20s);
}

TEST(DeviceVanishing, LinkSurvivesAndClosesAfterTheDeviceIsGone)
{
    const char* control = std::getenv("COMLINE_DEVICE_CONTROL");
    ASSERT_NE(control, nullptr) << "scripts/windows-test.sh runs this test and removes the device when asked";
    NullModemDevice device{6};
    ASSERT_TRUE(device.IsOpen()) << "no COM6: scripts/windows-test.sh links a null-modem pair as COM5 and COM6";
    Receiver receiver;
    TCom com;
    com.LineMode = false;
    com.OnReceive = TReceiveEvent(&receiver, &Receiver::Receive);
    ASSERT_TRUE(com.Open(5));
    device.Write("before");
    ASSERT_TRUE(PumpUntil([&] { return receiver.Joined() == "before"; }));

    ASSERT_TRUE(RemoveDevice(control));
    PumpFor(300ms);
    com.SendLine("gone");
    com.Close();
    device.Close();
    EXPECT_EQ(receiver.Joined(), "before");
    EXPECT_FALSE(com.Open(5)) << "COM5 is gone with its device";
}

}  // namespace
