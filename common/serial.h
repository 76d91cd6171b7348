#pragma once
// Plain functions on an open serial terminal: open in raw 8-bit mode, close, read, write. They
// report failures on standard error and return -1 (sendWholeTermData: the bytes written so far).
#include <termios.h>

extern "C" {

struct SerialTerminal {
    int fd;
    // Used in error messages; owned by the caller and must outlive the record.
    const char* devicePath;
};

// The speed constant for a rate in bits per second; -1 for a rate the terminal cannot take.
int getBaudFlag(int rate, speed_t* flag);
int openTerm(const char* devicePath, speed_t speed, SerialTerminal* terminal, int hardwareFlowControl,
             int blockingRead);
int closeTerm(SerialTerminal* terminal);
int recvTermData(SerialTerminal* terminal, void* buffer, int size);
int sendTermData(SerialTerminal* terminal, const void* data, int length);
int sendWholeTermData(SerialTerminal* terminal, const void* data, int length);
}
