#pragma once
// SHA-224, SHA-256, SHA-384 and SHA-512 (FIPS 180-4). The incremental classes hash data that
// arrives piece by piece (a file read in blocks); the free functions hash a whole string and
// return lower-case hexadecimal text.
#include <cstdint>
#include <string>

class SHA2 {
public:
    // Starts a computation; needed again to reuse an object after final().
    virtual void init() = 0;
    // Adds length bytes; larger inputs are passed in several calls.
    virtual void update(const unsigned char* message, unsigned int length) = 0;
    // Pads, finishes and writes the digest (28, 32, 48 or 64 bytes). init() before reuse.
    virtual void final(unsigned char* digest) = 0;

protected:
    // Objects are used by value or deleted through their own class, never through SHA2.
    SHA2() = default;
    SHA2(const SHA2&) = default;
    SHA2& operator=(const SHA2&) = default;
    ~SHA2() = default;
};

// Buffering, padding and compression, the same for both word sizes: 32-bit words in 64-byte
// blocks (SHA-224, SHA-256) and 64-bit words in 128-byte blocks (SHA-384, SHA-512). The variants
// differ only in their initial state and in how much of it the digest keeps.
template <typename Word>
class BasicSHA2 : public SHA2 {
public:
    static constexpr unsigned int BLOCK_SIZE = 16 * sizeof(Word);

    void update(const unsigned char* message, unsigned int length) override;

protected:
    BasicSHA2() = default;
    BasicSHA2(const BasicSHA2&) = default;
    BasicSHA2& operator=(const BasicSHA2&) = default;
    ~BasicSHA2() = default;

    // How update() takes `length` new bytes while `buffered` wait: the bytes copied into the
    // buffer, whether they complete its block, the whole blocks compressed straight from the
    // message after it, and the bytes left waiting. Counted in 64 bits, since the waiting bytes
    // and a length near 4 GiB add up past 32.
    struct UpdatePlan {
        unsigned int intoBuffer;
        bool completesBlock;
        std::uint64_t directBlocks;
        std::uint32_t leftWaiting;
    };
    static UpdatePlan planUpdate(std::uint32_t buffered, unsigned int length);

    // Starts over from the variant's initial state.
    void restart(const Word (&initial)[8]);
    void transform(const unsigned char* message, std::uint64_t blockCount);
    // Pads the waiting bytes, compresses the last one or two blocks and writes the first words
    // of the state as the digest.
    void finish(unsigned char* digest, unsigned int words);

    std::uint64_t processedBytes = 0;  // bytes already compressed in complete blocks
    std::uint32_t bufferedBytes = 0;   // bytes waiting in block, always < BLOCK_SIZE
    unsigned char block[2 * BLOCK_SIZE] = {};
    Word hash[8] = {};
};

// Both word sizes are compiled once, in sha2.cpp.
extern template class BasicSHA2<std::uint32_t>;
extern template class BasicSHA2<std::uint64_t>;

class SHA256 : public BasicSHA2<std::uint32_t> {
public:
    static constexpr unsigned int DIGEST_SIZE = 32;
    static const std::uint32_t sha256_k[64];

    SHA256() { SHA256::init(); }
    void init() override;
    void final(unsigned char* digest) override;
};

class SHA224 : public SHA256 {
public:
    static constexpr unsigned int DIGEST_SIZE = 28;

    SHA224() { SHA224::init(); }
    void init() override;
    void final(unsigned char* digest) override;
};

class SHA512 : public BasicSHA2<std::uint64_t> {
public:
    static constexpr unsigned int DIGEST_SIZE = 64;
    static const std::uint64_t sha512_k[80];

    SHA512() { SHA512::init(); }
    void init() override;
    void final(unsigned char* digest) override;
};

class SHA384 : public SHA512 {
public:
    static constexpr unsigned int DIGEST_SIZE = 48;

    SHA384() { SHA384::init(); }
    void init() override;
    void final(unsigned char* digest) override;
};

// Digest of every byte of input as stored, as lower-case hexadecimal text.
std::string sha224(const std::string& input);
std::string sha256(const std::string& input);
std::string sha384(const std::string& input);
std::string sha512(const std::string& input);
