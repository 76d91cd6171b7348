#include "common/serial.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

struct BaudEntry {
    int rate;
    speed_t flag;
};

// Ascending, for the binary search.
const BaudEntry kBaudTable[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

void reportWriteFailure(const SerialTerminal* terminal, const void* data, int length) {
    std::perror("during write(int, void *, size_t)");
    std::fprintf(stderr, "Occurred on write access to %s with data:\n", terminal->devicePath);
    if (data && length > 0) std::fwrite(data, 1, static_cast<size_t>(length), stderr);
    std::fputc('\n', stderr);
}

}  // namespace

extern "C" {

int getBaudFlag(int rate, speed_t* flag) {
    int low = 0;
    int high = static_cast<int>(sizeof kBaudTable / sizeof kBaudTable[0]) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (kBaudTable[middle].rate == rate) {
            if (flag) *flag = kBaudTable[middle].flag;
            return 0;
        }
        if (kBaudTable[middle].rate < rate)
            low = middle + 1;
        else
            high = middle - 1;
    }
    std::perror("No matching baud flag found in getBaudFlag.");
    return -1;
}

int openTerm(const char* devicePath, speed_t speed, SerialTerminal* terminal, int hardwareFlowControl,
             int blockingRead) {
    if (!devicePath || !terminal) return -1;
    // Opened without waiting for the carrier line, which would otherwise hang a modem device here;
    // the read mode chosen below takes over once the line is configured.
    const int fd = ::open(devicePath, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::perror("Opening device");
        return -1;
    }
    termios settings{};
    bool configured = ::tcgetattr(fd, &settings) == 0;
    if (configured) {
        ::cfsetispeed(&settings, speed);
        ::cfsetospeed(&settings, speed);
        settings.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
        settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | IGNPAR | ICRNL | IXON | IXOFF);
        settings.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR);
        settings.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CSTOPB | CSIZE);
        settings.c_cflag |= CS8 | CREAD | CLOCAL;
        if (hardwareFlowControl)
            settings.c_cflag |= CRTSCTS;
        else
            settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        settings.c_cc[VTIME] = 0;
        settings.c_cc[VMIN] = blockingRead ? 1 : 0;
        ::tcflush(fd, TCIFLUSH);
        configured = ::tcsetattr(fd, TCSAFLUSH, &settings) == 0;
    }
    if (configured) {
        const int flags = ::fcntl(fd, F_GETFL);
        configured = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    }
    if (!configured) {
        std::perror("Configuring serial line");
        ::close(fd);
        return -1;
    }
    terminal->fd = fd;
    terminal->devicePath = devicePath;
    return 0;
}

int closeTerm(SerialTerminal* terminal) {
    if (!terminal) return -1;
    return ::close(terminal->fd);
}

int recvTermData(SerialTerminal* terminal, void* buffer, int size) {
    if (!terminal) return -1;
    if (!buffer || size <= 0) return 0;
    const ssize_t n = ::read(terminal->fd, buffer, static_cast<size_t>(size));
    if (n < 0) {
        std::perror("during read(int, void *, size_t)");
        std::fprintf(stderr, "Occurred on read access to %s\n", terminal->devicePath);
        return -1;
    }
    return static_cast<int>(n);
}

int sendTermData(SerialTerminal* terminal, const void* data, int length) {
    if (!terminal || length < 0 || (!data && length > 0)) return -1;
    const ssize_t n = ::write(terminal->fd, data, static_cast<size_t>(length));
    if (n < 0) {
        reportWriteFailure(terminal, data, length);
        return -1;
    }
    return static_cast<int>(n);
}

int sendWholeTermData(SerialTerminal* terminal, const void* data, int length) {
    if (!terminal || !data || length <= 0) return 0;
    const char* bytes = static_cast<const char*>(data);
    int written = 0;
    while (true) {
        const ssize_t n = ::write(terminal->fd, bytes + written, static_cast<size_t>(length - written));
        if (n < 0) {
            reportWriteFailure(terminal, bytes + written, length - written);
            return written;
        }
        written += static_cast<int>(n);
        if (written >= length) return written;
        // Let the driver drain its buffer before the rest goes out.
        const timespec yield{0, 1};
        ::nanosleep(&yield, nullptr);
    }
}
}
