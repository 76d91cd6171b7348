#pragma once
// Incremental JSON reader: one character at a time with one character of look-ahead, building an
// IRPCValue tree as the text arrives. It keeps no copy of the input, so it serves both a socket
// stream that arrives in pieces and a complete reply body.
//
// Result codes of every parse call: 0 a complete value has been read (on its last character),
// 1 a valid beginning that needs more input, 2 syntax error (sticky until reset).
// Whitespace is NUL, tab, line feed, carriage return and blank.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class IRPCValue;
class ObjectValue;

class IJSONParser {
public:
    virtual void reset() = 0;
    // c is consumed; next is the character after it when known (NUL at the end of the input).
    virtual int parse(char c, char next) = 0;
    // The completed tree; the caller owns it.
    virtual IRPCValue* stealResult() = 0;
    // The completed (or, for an object, partly read) tree; the parser keeps it.
    virtual IRPCValue* getResult() = 0;
    // Feeds the characters from p up to end as parse(c, next) would, one after the other (`after`
    // is the look-ahead of the last one), and stops after the first call that does not return 1:
    // p is left after the last character taken. Returns that call's code, 1 when all were taken
    // with 1 (and for an empty range). Readers override it to take runs of characters (the plain
    // bytes of a string, a whole element of an array) in one call instead of one call per byte.
    virtual int parseRun(const char*& p, const char* end, char after);
    virtual ~IJSONParser() = default;
};

class JSONParser final : public IJSONParser {
public:
    // Peers send the text, so nesting and size are bounded: deeper nesting than this many arrays
    // and objects, or a value longer than the size limit, is a syntax error.
    static constexpr int kMaxNestingDepth = 64;
    static constexpr size_t kDefaultMessageSizeLimit = 16 * 1024 * 1024;

    JSONParser();
    ~JSONParser() override;
    JSONParser(const JSONParser&) = delete;
    JSONParser& operator=(const JSONParser&) = delete;

    void reset() override;
    int parse(char c, char next) override;
    int parseRun(const char*& p, const char* end, char after) override;
    IRPCValue* stealResult() override;
    IRPCValue* getResult() override;
    // Feeds every character of text, each with the one after it as look-ahead (NUL after the
    // last); returns the code of the last call, 1 for an empty text. Neither resets first nor stops
    // at a completed value.
    virtual int parse(const std::string& text);

    // Characters of one value (from its first character on) that are accepted before the value is
    // rejected; callers that expect larger documents raise it.
    void setMessageSizeLimit(size_t bytes) { sizeLimit_ = bytes; }

private:
    friend class JSONArrayParser;
    friend class JSONObjectParser;
    // nestingLevel: number of arrays and objects around the values this parser reads.
    explicit JSONParser(int nestingLevel);

    enum { kReaders = 7, kIdle = -1, kErrorAfterValue = -2, kComplete = -3, kSizeError = -4 };
    IJSONParser* readers_[kReaders];
    int state_ = kIdle;
    int usedReader_ = -1;  // the one reader touched since the last reset
    int nestingLevel_ = 0;
    size_t consumed_ = 0;
    size_t sizeLimit_ = kDefaultMessageSizeLimit;
};

class JSONParserWithResult : public IJSONParser {
public:
    ~JSONParserWithResult() override;
    IRPCValue* stealResult() override;
    IRPCValue* getResult() override { return result_; }
    void reset() override { deleteResult(); }
    virtual void deleteResult();

protected:
    IRPCValue* result_ = nullptr;
};

class JSONStringParser final : public JSONParserWithResult {
public:
    JSONStringParser() = default;
    ~JSONStringParser() override = default;
    void reset() override;
    int parse(char c, char next) override;
    int parseRun(const char*& p, const char* end, char after) override;

private:
    friend class JSONObjectParser;
    // A member name's reader: the completed text stays in text_ for the object to take, without
    // a value made for it.
    explicit JSONStringParser(bool memberName) : memberName_(memberName) {}

    int fail();
    void flushPendingSurrogate();
    void appendCodePoint(unsigned cp);

    bool memberName_ = false;
    int state_ = 0;
    std::string text_;
    unsigned escape_ = 0;       // the code unit of a \u escape being read
    unsigned pendingHigh_ = 0;  // a high surrogate waiting for its low half
};

class JSONSpecialTokenParser final : public JSONParserWithResult {
public:
    JSONSpecialTokenParser(std::string token, std::function<IRPCValue*()> factory);
    ~JSONSpecialTokenParser() override = default;
    void reset() override;
    int parse(char c, char next) override;

private:
    std::string token_;
    std::function<IRPCValue*()> factory_;
    int pos_ = 0;  // -1 after a mismatch
};

class JSONNumberParser final : public JSONParserWithResult {
public:
    ~JSONNumberParser() override = default;
    void reset() override;
    int parse(char c, char next) override;
    int parseRun(const char*& p, const char* end, char after) override;

private:
    int state_ = 0;
    bool floating_ = false;
    std::string text_;
};

class JSONArrayParser final : public JSONParserWithResult {
public:
    explicit JSONArrayParser(int nestingLevel = 0) : nestingLevel_(nestingLevel) {}
    ~JSONArrayParser() override;
    void reset() override;
    int parse(char c, char next) override;
    int parseRun(const char*& p, const char* end, char after) override;

private:
    int fail();
    int elementRead(int code);
    void clearElements();

    int state_ = 0;
    int nestingLevel_;
    JSONParser* nested_ = nullptr;
    std::vector<IRPCValue*> elements_;  // owned until the array is complete
};

class JSONObjectParser final : public JSONParserWithResult {
public:
    explicit JSONObjectParser(int nestingLevel = 0) : nestingLevel_(nestingLevel) {}
    ~JSONObjectParser() override;
    void reset() override;
    int parse(char c, char next) override;
    int parseRun(const char*& p, const char* end, char after) override;

private:
    int fail();
    int nameRead(int code);
    int valueRead(int code);

    int state_ = 0;
    int nestingLevel_;
    JSONParser* nested_ = nullptr;
    JSONStringParser name_{true};
    std::string currentName_;
};
