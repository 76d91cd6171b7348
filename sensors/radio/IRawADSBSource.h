#pragma once
// Mode S frames demodulated elsewhere (the Mirvak unit), handed to the ADS-B decoder. The decoder
// calls lock, then getNextPackage until it gives null, then unlock; the producer fills the frames
// on another thread.
class IRawADSBSource {
public:
    virtual ~IRawADSBSource() = default;
    virtual void lock() = 0;
    // The next 15-byte raw frame (the 14 message bytes first, a short frame in the first 7), or
    // null when none is waiting; valid until unlock.
    virtual const unsigned char* getNextPackage() = 0;
    virtual void unlock() = 0;
};
