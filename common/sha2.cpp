#include "common/sha2.h"

#include <cstdio>
#include <cstring>

namespace {

template <typename Word>
Word rotr(Word x, unsigned n) {
    return (x >> n) | (x << (8 * sizeof(Word) - n));
}

// Words are stored big-endian.
template <typename Word>
Word load(const unsigned char* p) {
    Word v = 0;
    for (unsigned i = 0; i < sizeof(Word); ++i) v = (v << 8) | p[i];
    return v;
}
template <typename Word>
void store(unsigned char* p, Word v) {
    for (unsigned i = sizeof(Word); i-- > 0; v >>= 8) p[i] = static_cast<unsigned char>(v);
}

// The mixing functions: three rotations of a working variable, or two rotations and a shift of a
// message schedule word.
template <typename Word>
Word rotations(Word x, const unsigned (&n)[3]) {
    return rotr(x, n[0]) ^ rotr(x, n[1]) ^ rotr(x, n[2]);
}
template <typename Word>
Word rotationsAndShift(Word x, const unsigned (&n)[3]) {
    return rotr(x, n[0]) ^ rotr(x, n[1]) ^ (x >> n[2]);
}

// What else sets the two word sizes apart: the number of rounds, their constants and the amounts
// of the mixing functions.
template <typename Word>
struct Rounds;

template <>
struct Rounds<std::uint32_t> {
    static constexpr unsigned count = 64;
    static constexpr unsigned schedule0[3] = {7, 18, 3};
    static constexpr unsigned schedule1[3] = {17, 19, 10};
    static constexpr unsigned mixA[3] = {2, 13, 22};
    static constexpr unsigned mixE[3] = {6, 11, 25};
    static const std::uint32_t* constants() { return SHA256::sha256_k; }
};

template <>
struct Rounds<std::uint64_t> {
    static constexpr unsigned count = 80;
    static constexpr unsigned schedule0[3] = {1, 8, 7};
    static constexpr unsigned schedule1[3] = {19, 61, 6};
    static constexpr unsigned mixA[3] = {28, 34, 39};
    static constexpr unsigned mixE[3] = {14, 18, 41};
    static const std::uint64_t* constants() { return SHA512::sha512_k; }
};

std::string toHex(const unsigned char* digest, unsigned int size) {
    std::string text(size * 2, '0');
    char two[3];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        text[2 * i] = two[0];
        text[2 * i + 1] = two[1];
    }
    return text;
}

// update() takes an unsigned 32-bit count; long strings go in several calls.
template <typename Hash>
std::string hashString(const std::string& input) {
    Hash hash;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(input.data());
    std::size_t left = input.size();
    while (left > 0) {
        const unsigned int piece = left > 0x40000000u ? 0x40000000u : static_cast<unsigned int>(left);
        hash.update(data, piece);
        data += piece;
        left -= piece;
    }
    unsigned char digest[Hash::DIGEST_SIZE];
    hash.final(digest);
    return toHex(digest, Hash::DIGEST_SIZE);
}

}  // namespace

const std::uint32_t SHA256::sha256_k[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u,
};

const std::uint64_t SHA512::sha512_k[80] = {
    0x428a2f98d728ae22ull, 0x7137449123ef65cdull, 0xb5c0fbcfec4d3b2full, 0xe9b5dba58189dbbcull, 0x3956c25bf348b538ull,
    0x59f111f1b605d019ull, 0x923f82a4af194f9bull, 0xab1c5ed5da6d8118ull, 0xd807aa98a3030242ull, 0x12835b0145706fbeull,
    0x243185be4ee4b28cull, 0x550c7dc3d5ffb4e2ull, 0x72be5d74f27b896full, 0x80deb1fe3b1696b1ull, 0x9bdc06a725c71235ull,
    0xc19bf174cf692694ull, 0xe49b69c19ef14ad2ull, 0xefbe4786384f25e3ull, 0x0fc19dc68b8cd5b5ull, 0x240ca1cc77ac9c65ull,
    0x2de92c6f592b0275ull, 0x4a7484aa6ea6e483ull, 0x5cb0a9dcbd41fbd4ull, 0x76f988da831153b5ull, 0x983e5152ee66dfabull,
    0xa831c66d2db43210ull, 0xb00327c898fb213full, 0xbf597fc7beef0ee4ull, 0xc6e00bf33da88fc2ull, 0xd5a79147930aa725ull,
    0x06ca6351e003826full, 0x142929670a0e6e70ull, 0x27b70a8546d22ffcull, 0x2e1b21385c26c926ull, 0x4d2c6dfc5ac42aedull,
    0x53380d139d95b3dfull, 0x650a73548baf63deull, 0x766a0abb3c77b2a8ull, 0x81c2c92e47edaee6ull, 0x92722c851482353bull,
    0xa2bfe8a14cf10364ull, 0xa81a664bbc423001ull, 0xc24b8b70d0f89791ull, 0xc76c51a30654be30ull, 0xd192e819d6ef5218ull,
    0xd69906245565a910ull, 0xf40e35855771202aull, 0x106aa07032bbd1b8ull, 0x19a4c116b8d2d0c8ull, 0x1e376c085141ab53ull,
    0x2748774cdf8eeb99ull, 0x34b0bcb5e19b48a8ull, 0x391c0cb3c5c95a63ull, 0x4ed8aa4ae3418acbull, 0x5b9cca4f7763e373ull,
    0x682e6ff3d6b2b8a3ull, 0x748f82ee5defb2fcull, 0x78a5636f43172f60ull, 0x84c87814a1f0ab72ull, 0x8cc702081a6439ecull,
    0x90befffa23631e28ull, 0xa4506cebde82bde9ull, 0xbef9a3f7b2c67915ull, 0xc67178f2e372532bull, 0xca273eceea26619cull,
    0xd186b8c721c0c207ull, 0xeada7dd6cde0eb1eull, 0xf57d4f7fee6ed178ull, 0x06f067aa72176fbaull, 0x0a637dc5a2c898a6ull,
    0x113f9804bef90daeull, 0x1b710b35131c471bull, 0x28db77f523047d84ull, 0x32caab7b40c72493ull, 0x3c9ebe0a15c9bebcull,
    0x431d67c49c100d4cull, 0x4cc5d4becb3e42b6ull, 0x597f299cfc657e2aull, 0x5fcb6fab3ad6faecull, 0x6c44198c4a475817ull,
};

// ---- both word sizes ----

template <typename Word>
void BasicSHA2<Word>::restart(const Word (&initial)[8]) {
    std::memcpy(hash, initial, sizeof hash);
    processedBytes = 0;
    bufferedBytes = 0;
}

template <typename Word>
void BasicSHA2<Word>::transform(const unsigned char* message, std::uint64_t blockCount) {
    using R = Rounds<Word>;
    const Word* k = R::constants();
    Word w[R::count];
    for (std::uint64_t b = 0; b < blockCount; ++b, message += BLOCK_SIZE) {
        for (unsigned t = 0; t < 16; ++t) w[t] = load<Word>(message + sizeof(Word) * t);
        for (unsigned t = 16; t < R::count; ++t)
            w[t] = w[t - 16] + rotationsAndShift(w[t - 15], R::schedule0) + w[t - 7] +
                   rotationsAndShift(w[t - 2], R::schedule1);
        Word a = hash[0], bb = hash[1], c = hash[2], d = hash[3];
        Word e = hash[4], f = hash[5], g = hash[6], h = hash[7];
        for (unsigned t = 0; t < R::count; ++t) {
            const Word t1 = h + rotations(e, R::mixE) + ((e & f) ^ (~e & g)) + k[t] + w[t];
            const Word t2 = rotations(a, R::mixA) + ((a & bb) ^ (a & c) ^ (bb & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = bb;
            bb = a;
            a = t1 + t2;
        }
        hash[0] += a;
        hash[1] += bb;
        hash[2] += c;
        hash[3] += d;
        hash[4] += e;
        hash[5] += f;
        hash[6] += g;
        hash[7] += h;
    }
}

template <typename Word>
typename BasicSHA2<Word>::UpdatePlan BasicSHA2<Word>::planUpdate(std::uint32_t buffered, unsigned int length) {
    const std::uint64_t total = std::uint64_t{buffered} + length;
    if (total < BLOCK_SIZE) return {length, false, 0, static_cast<std::uint32_t>(total)};
    const unsigned int intoBuffer = BLOCK_SIZE - buffered;
    const std::uint64_t after = length - intoBuffer;
    return {intoBuffer, true, after / BLOCK_SIZE, static_cast<std::uint32_t>(after % BLOCK_SIZE)};
}

// The buffer holds fewer than one block; fill it from message, compress what is complete and
// keep the rest waiting.
template <typename Word>
void BasicSHA2<Word>::update(const unsigned char* message, unsigned int length) {
    if (length == 0) return;
    const UpdatePlan plan = planUpdate(bufferedBytes, length);
    std::memcpy(block + bufferedBytes, message, plan.intoBuffer);
    if (!plan.completesBlock) {
        bufferedBytes = plan.leftWaiting;
        return;
    }
    transform(block, 1);
    message += plan.intoBuffer;
    if (plan.directBlocks) transform(message, plan.directBlocks);
    std::memcpy(block, message + plan.directBlocks * BLOCK_SIZE, plan.leftWaiting);
    bufferedBytes = plan.leftWaiting;
    processedBytes += (plan.directBlocks + 1) * BLOCK_SIZE;
}

template <typename Word>
void BasicSHA2<Word>::finish(unsigned char* digest, unsigned int words) {
    // The message length in bits closes the last block, in a field two words wide.
    const unsigned int lengthField = 2 * sizeof(Word);
    const unsigned int blocks = bufferedBytes < BLOCK_SIZE - lengthField ? 1 : 2;
    const std::uint64_t bits = (processedBytes + bufferedBytes) * 8;
    std::memset(block + bufferedBytes, 0, blocks * BLOCK_SIZE - bufferedBytes);
    block[bufferedBytes] = 0x80;
    // Only its low 64 bits are written; for 64-bit words the upper half stays zero.
    store<std::uint64_t>(block + blocks * BLOCK_SIZE - 8, bits);
    transform(block, blocks);
    for (unsigned int i = 0; i < words; ++i) store<Word>(digest + sizeof(Word) * i, hash[i]);
}

template class BasicSHA2<std::uint32_t>;
template class BasicSHA2<std::uint64_t>;

// ---- the variants: their initial state and how many words of it the digest keeps ----

void SHA256::init() {
    static const std::uint32_t initial[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                                             0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
    restart(initial);
}

void SHA224::init() {
    static const std::uint32_t initial[8] = {0xc1059ed8u, 0x367cd507u, 0x3070dd17u, 0xf70e5939u,
                                             0xffc00b31u, 0x68581511u, 0x64f98fa7u, 0xbefa4fa4u};
    restart(initial);
}

void SHA512::init() {
    static const std::uint64_t initial[8] = {0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull,
                                             0xa54ff53a5f1d36f1ull, 0x510e527fade682d1ull, 0x9b05688c2b3e6c1full,
                                             0x1f83d9abfb41bd6bull, 0x5be0cd19137e2179ull};
    restart(initial);
}

void SHA384::init() {
    static const std::uint64_t initial[8] = {0xcbbb9d5dc1059ed8ull, 0x629a292a367cd507ull, 0x9159015a3070dd17ull,
                                             0x152fecd8f70e5939ull, 0x67332667ffc00b31ull, 0x8eb44a8768581511ull,
                                             0xdb0c2e0d64f98fa7ull, 0x47b5481dbefa4fa4ull};
    restart(initial);
}

void SHA256::final(unsigned char* digest) {
    finish(digest, 8);
}
void SHA224::final(unsigned char* digest) {
    finish(digest, 7);
}
void SHA512::final(unsigned char* digest) {
    finish(digest, 8);
}
void SHA384::final(unsigned char* digest) {
    finish(digest, 6);
}

// ---- one-call forms ----

std::string sha224(const std::string& input) {
    return hashString<SHA224>(input);
}
std::string sha256(const std::string& input) {
    return hashString<SHA256>(input);
}
std::string sha384(const std::string& input) {
    return hashString<SHA384>(input);
}
std::string sha512(const std::string& input) {
    return hashString<SHA512>(input);
}
