#pragma once
// Conversions between the wide strings shown to the pilot (one code point per element) and the
// UTF-8 byte strings used in files, settings and network messages.
#include <memory>
#include <string>

// Decodes UTF-8 (RFC 3629). Stops at the end or at the first zero byte; every malformed,
// overlong, surrogate or out-of-range sequence becomes one '?' and decoding resumes after it.
std::wstring convertUtf8ToWString(const std::string& utf8);

// Encodes to UTF-8. Stops at the first zero code point; surrogates, U+FFFE, U+FFFF and values
// above U+10FFFF become '?'.
std::string convertWStringToUtf8String(const std::wstring& text);

// Whether the bytes are UTF-8 text as the decoder above takes it whole: no malformed, overlong,
// surrogate or out-of-range sequence, and no zero byte.
bool isUtf8Text(const std::string& bytes);

// Widens every byte through the classic locale. Meant for ASCII text; UTF-8 goes through
// convertUtf8ToWString.
std::wstring convertStringToWString(const std::string& ascii);

// Keeps the low 8 bits of every element; no encoding. Meant for ASCII text.
std::string convertWStringToString(const std::wstring& text);

// Widens bytes with the wide character facet of the locale that was global when it was built.
class Widen {
public:
    Widen();
    ~Widen();
    Widen(const Widen&) = delete;
    Widen& operator=(const Widen&) = delete;

    std::wstring operator()(const std::string& bytes) const;
    wchar_t operator()(char c) const;

private:
    void widenRange(const char* begin, const char* end, wchar_t* out) const;

    struct State;
    std::unique_ptr<State> state;
};

// Set up during static initialisation and only read afterwards, so any thread may use it.
extern const Widen to_wstring;
