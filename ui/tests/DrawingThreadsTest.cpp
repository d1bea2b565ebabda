// The threads Qt draws with, when no thread can be started any more: a large fill still ends.
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "WaitUntil.h"

namespace {

// The address space the process has mapped, in bytes.
rlim_t MappedBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string word; status >> word;)
        if (word == "VmSize:") {
            rlim_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    return 0;
}

// Limits the address space to what is mapped now and a little more: no room
// for another thread's stack. Lifted as it goes.
class NoRoomForThreads {
public:
    NoRoomForThreads()
    {
        getrlimit(RLIMIT_AS, &before_);
        const rlimit tight{MappedBytes() + (rlim_t{1} << 20), before_.rlim_max};
        setrlimit(RLIMIT_AS, &tight);
    }
    ~NoRoomForThreads() { setrlimit(RLIMIT_AS, &before_); }
    NoRoomForThreads(const NoRoomForThreads&) = delete;
    NoRoomForThreads& operator=(const NoRoomForThreads&) = delete;

private:
    rlimit before_{};
};

bool ThreadStarts()
{
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Qt's raster engine splits a blend this large over its thread pool and waits
// for every piece; a piece handed to a thread the pool could not start never
// runs. The fill runs on a thread of the test's own, started before the limit,
// so that a hang shows as a fill that has not ended.
TEST(DrawingThreads, ALargeFillEndsWhenNoThreadCanStart)
{
    QImage image(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    std::atomic<bool> go{false};
    std::atomic<bool> filled{false};
    std::thread painter([&] {
        go.wait(false);
        QPainter painting(&image);
        painting.fillRect(image.rect(), QColor(0, 0, 255, 128));
        painting.end();
        filled = true;
    });
    {
        const NoRoomForThreads limit;
        ASSERT_FALSE(ThreadStarts()) << "the limit leaves room for threads: the test would show nothing";
        go = true;
        go.notify_one();
        WaitUntil([&] { return filled.load(); }, std::chrono::seconds(20));
    }
    if (!filled) {
        painter.detach();
        FAIL() << "the fill waits for a thread that never started";
    }
    painter.join();
    const QRgb corner = image.pixel(0, 0);
    EXPECT_NE(corner, QColor(Qt::white).rgb());
    for (const QPoint at : {QPoint(1999, 0), QPoint(1000, 1000), QPoint(0, 1999), QPoint(1999, 1999)})
        EXPECT_EQ(image.pixel(at), corner) << at.x() << "," << at.y();
}

}  // namespace
