/*
 * Reads JSON with nested state machines that keep their place between calls, so text may arrive in
 * pieces. A dispatcher chooses a reader from the first non-blank character of a value and feeds it
 * until it answers 0 or 2. Array and object readers each hold a further dispatcher, one level
 * deeper, for what they contain, and take every finished value from it with stealResult, so a
 * value has one owner at a time. A dispatcher must be reset before it can read another value.
 * Numbers end by look-ahead, so the character passed as next must be the real one.
 */
#include "common/JSONParser.h"

#include <charconv>

#include "common/RPCValues.h"
#include "common/StringHelpers.h"

namespace {

bool isJSONSpace(char c) {
    return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns -1 for anything but a hex digit, which the string reader takes as a broken escape; 'b'
// gives 11.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// These index readers_ and also serve as the dispatcher's state_ while a reader is busy. They must
// therefore stay at zero or above, apart from the negative states, and match kReaders in number.
enum ReaderIndex { kString, kTrue, kFalse, kNull, kNumber, kArray, kObject };

}  // namespace

// ---------------------------------------------------------------------------------------------
// Runs of characters

int IJSONParser::parseRun(const char*& p, const char* end, char after) {
    // Starting at 1 gives an empty range the answer "needs more input".
    int code = 1;
    while (p < end && code == 1) {
        const char c = *p++;
        code = parse(c, p < end ? *p : after);
    }
    return code;
}

// ---------------------------------------------------------------------------------------------
// Dispatcher

JSONParser::JSONParser() : JSONParser(0) {}

// All seven readers are made at once, but the array and object readers create their own nested
// parser when they first need one. Creating it in their constructors would recurse without end.
JSONParser::JSONParser(int nestingLevel) : nestingLevel_(nestingLevel) {
    readers_[kString] = new JSONStringParser();
    readers_[kTrue] = new JSONSpecialTokenParser("true", [] { return new BoolValue(true); });
    readers_[kFalse] = new JSONSpecialTokenParser("false", [] { return new BoolValue(false); });
    readers_[kNull] = new JSONSpecialTokenParser("null", [] { return new NULLValue(); });
    readers_[kNumber] = new JSONNumberParser();
    readers_[kArray] = new JSONArrayParser(nestingLevel);
    readers_[kObject] = new JSONObjectParser(nestingLevel);
}

JSONParser::~JSONParser() {
    for (IJSONParser* reader : readers_) delete reader;
}

void JSONParser::reset() {
    // At most one reader is touched per value; resetting only that one keeps a reset cheap even
    // when deep nested readers exist from earlier values.
    if (usedReader_ >= 0) readers_[usedReader_]->reset();
    usedReader_ = -1;
    state_ = kIdle;
    // The count starts anew for each value, while a limit set by the caller stays in force.
    consumed_ = 0;
}

int JSONParser::parse(char c, char next) {
    if (state_ == kIdle) {
        // Blanks before a value are not counted towards the size limit.
        if (isJSONSpace(c)) return 1;
        int chosen;
        switch (c) {
            case '"':
                chosen = kString;
                break;
            case 't':
                chosen = kTrue;
                break;
            case 'f':
                chosen = kFalse;
                break;
            case 'n':
                chosen = kNull;
                break;
            case '[':
                chosen = kArray;
                break;
            case '{':
                chosen = kObject;
                break;
            default:
                if (c == '-' || c == '.' || isDigit(c)) {
                    chosen = kNumber;
                } else {
                    // Sticky, so that text after a bad first character cannot be taken for a value.
                    state_ = kErrorAfterValue;
                    return 2;
                }
        }
        // The first character is not used up by the choice: it goes on to the chosen reader below,
        // which expects to see its own quote, bracket or first digit.
        state_ = chosen;
        usedReader_ = chosen;
    }
    if (state_ >= 0) {
        // The outermost parser sees every character, including those of nested values, so it alone
        // counts. With a limit of 4, "true" is accepted and "false" is rejected on its last
        // letter.
        if (nestingLevel_ == 0 && ++consumed_ > sizeLimit_) {
            readers_[state_]->reset();  // frees what was built so far
            state_ = kSizeError;
            return 2;
        }
        const int code = readers_[state_]->parse(c, next);
        // After a 2 the state stays on the reader, whose own error state repeats the 2 until a
        // reset.
        if (code == 0) state_ = kComplete;
        return code;
    }
    if (state_ == kComplete) {
        // Blanks after a finished value keep the answer 0; another character turns it into a
        // lasting error.
        if (isJSONSpace(c)) return 0;
        state_ = kErrorAfterValue;
    }
    return 2;
}

// While a reader is busy its characters go to it in one run, cut where the size limit would be
// passed so that the character over the limit meets the check in parse(c, next). Everything else
// (the first character of a value, what follows a completed value) goes through parse(c, next).
int JSONParser::parseRun(const char*& p, const char* end, char after) {
    int code = 1;
    while (p < end && code == 1) {
        if (state_ >= 0) {
            const char* stop = end;
            char stopAfter = after;
            if (nestingLevel_ == 0) {
                // The comparison keeps the unsigned subtraction from wrapping when the limit was
                // lowered below the count. With a limit of 10, 8 characters consumed and 5 at
                // hand, allowed is 2 and the third character goes through parse, which rejects it.
                const size_t allowed = sizeLimit_ > consumed_ ? sizeLimit_ - consumed_ : 0;
                if (static_cast<size_t>(end - p) > allowed) {
                    stop = p + allowed;
                    // The look-ahead at the cut is the character really standing there, so a
                    // number crossing the cut does not end early. It may be read because stop lies
                    // before end here.
                    stopAfter = *stop;
                }
            }
            if (stop > p) {
                const char* start = p;
                code = readers_[state_]->parseRun(p, stop, stopAfter);
                // The reader moved p itself, so the difference is what it took, even if it stopped
                // before the cut.
                if (nestingLevel_ == 0) consumed_ += static_cast<size_t>(p - start);
                if (code == 0) state_ = kComplete;
                continue;
            }
        }
        const char c = *p++;
        code = parse(c, p < end ? *p : after);
    }
    return code;
}

// parseRun returns at the end of a value, and the loop calls it again so that the rest of the text
// is checked too: "1 " ends with 0, "1 x" with 2.
int JSONParser::parse(const std::string& text) {
    int code = 1;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) code = parseRun(p, end, '\0');
    return code;
}

// Resets clear the reader used last, so at most one holds a result and the first one found is the
// value. Call this after code 0: an object's result exists from its opening brace on, and the
// object reader still needs it while members arrive.
IRPCValue* JSONParser::stealResult() {
    for (IJSONParser* reader : readers_) {
        if (IRPCValue* v = reader->stealResult()) return v;
    }
    return nullptr;
}

IRPCValue* JSONParser::getResult() {
    for (IJSONParser* reader : readers_) {
        if (IRPCValue* v = reader->getResult()) return v;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Base of the readers

JSONParserWithResult::~JSONParserWithResult() {
    delete result_;
}

// Clearing the pointer hands over ownership: a later reset or the destructor no longer deletes the
// value, and a second call returns null.
IRPCValue* JSONParserWithResult::stealResult() {
    IRPCValue* v = result_;
    result_ = nullptr;
    return v;
}

// Can be called with no result present, since deleting null does nothing; the failure paths rely
// on that.
void JSONParserWithResult::deleteResult() {
    delete result_;
    result_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Strings. States: 0 before the quote, 1 inside, 2 after a backslash, 3 complete, 4 error,
// 5 to 8 the four digits of a \u escape.

void JSONStringParser::reset() {
    deleteResult();
    state_ = 0;
    text_.clear();
    escape_ = 0;
    pendingHigh_ = 0;
}

// Drops everything read so far. State 4 falls into the default branch of parse, which answers 2
// until reset.
int JSONStringParser::fail() {
    deleteResult();
    text_.clear();
    pendingHigh_ = 0;
    state_ = 4;
    return 2;
}

// A high surrogate not followed by its low half stands for no character: '?' as the program
// writes for every invalid code point.
void JSONStringParser::flushPendingSurrogate() {
    if (pendingHigh_ != 0) {
        text_.push_back('?');
        pendingHigh_ = 0;
    }
}

// Writes UTF-8: the lead byte holds the length mark and the top bits, each following byte six more
// bits. 0x20AC becomes E2 82 AC. The largest input is 0x10FFFF, from the highest surrogate pair,
// so four bytes are enough.
void JSONStringParser::appendCodePoint(unsigned cp) {
    if (cp < 0x80) {
        text_.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        text_.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        text_.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        text_.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        text_.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        text_.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        text_.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

int JSONStringParser::parse(char c, char /*next*/) {
    switch (state_) {
        case 0:
            if (isJSONSpace(c)) return 1;
            if (c != '"') return fail();
            state_ = 1;
            return 1;
        case 1:
            if (c == '\\') {
                state_ = 2;
                return 1;
            }
            flushPendingSurrogate();
            if (c == '"') {
                // A member name makes no value; its text stays in text_ until the object moves it
                // out.
                if (!memberName_) {
                    result_ = new StringValue(text_);
                    text_.clear();
                }
                state_ = 3;
                return 0;
            }
            text_.push_back(c);
            return 1;
        case 2:
            // Also ahead of the flush, because whether the pair completes is known after the
            // fourth digit.
            if (c == 'u') {
                escape_ = 0;
                state_ = 5;
                return 1;
            }
            flushPendingSurrogate();
            switch (c) {
                case 'b':
                    text_.push_back('\x08');
                    break;
                case 'f':
                    text_.push_back('\x0C');
                    break;
                case 'n':
                    text_.push_back('\x0A');
                    break;
                case 'r':
                    text_.push_back('\x0D');
                    break;
                case 't':
                    text_.push_back('\x09');
                    break;
                default:
                    text_.push_back(c);
                    break;  // \" \\ \/ and unknown escapes stand for themselves
            }
            state_ = 1;
            return 1;
        case 3:
            return isJSONSpace(c) ? 0 : fail();
        case 5:
        case 6:
        case 7:
        case 8: {
            const int digit = hexValue(c);
            if (digit < 0) return fail();
            // Each digit shifts the earlier ones up by four bits, and states 5 to 8 count them:
            // 00e9 runs through 0, 0, 14 and ends at 233.
            escape_ = escape_ * 16 + static_cast<unsigned>(digit);
            if (state_ < 8) {
                ++state_;
                return 1;
            }
            state_ = 1;
            const unsigned u = escape_;
            if (pendingHigh_ != 0 && u >= 0xDC00 && u <= 0xDFFF) {
                // Each half carries ten bits. For D83D and DE00 the high part is 0x3D shifted to
                // 0xF400, the low part 0x200, and with 0x10000 added the result is 0x1F600.
                appendCodePoint(0x10000 + ((pendingHigh_ - 0xD800) << 10) + (u - 0xDC00));
                pendingHigh_ = 0;
                return 1;
            }
            // The waiting half was not answered by a low one, so it becomes '?'. Of two high
            // halves in a row the first is replaced and the second waits in its turn.
            flushPendingSurrogate();
            if (u >= 0xD800 && u <= 0xDBFF) {
                pendingHigh_ = u;
            } else if ((u >= 0xDC00 && u <= 0xDFFF) || u == 0xFFFE || u == 0xFFFF) {
                // A low half on its own and the two noncharacters FFFE and FFFF are replaced as
                // well.
                text_.push_back('?');
            } else if (u != 0) {
                appendCodePoint(u);
            }
            return 1;
        }
        default:
            return 2;
    }
}

int JSONStringParser::parseRun(const char*& p, const char* end, char after) {
    int code = 1;
    while (p < end && code == 1) {
        // With a high surrogate waiting, the shortcut would append text ahead of its '?', so the
        // next character goes through parse, which flushes first.
        if (state_ == 1 && pendingHigh_ == 0) {
            // Plain bytes up to the next quote or backslash stand for themselves.
            const char* q = p;
            while (q < end && *q != '"' && *q != '\\') ++q;
            text_.append(p, q);
            p = q;
            if (p == end) break;
        }
        const char c = *p++;
        code = parse(c, p < end ? *p : after);
    }
    return code;
}

// ---------------------------------------------------------------------------------------------
// true, false, null

JSONSpecialTokenParser::JSONSpecialTokenParser(std::string token, std::function<IRPCValue*()> factory)
    : token_(std::move(token)), factory_(std::move(factory)) {}

void JSONSpecialTokenParser::reset() {
    deleteResult();
    pos_ = 0;
}

// pos_ counts the matched letters: "true" goes from 0 to 4 and the value is made on the 'e'
// without a look at the next character. A further letter, as in "truex", then meets the completed
// state and removes the value again.
int JSONSpecialTokenParser::parse(char c, char /*next*/) {
    if (pos_ < 0) return 2;
    const int len = static_cast<int>(token_.size());
    if (pos_ == len) {
        if (isJSONSpace(c)) return 0;
    } else if (c == token_[pos_]) {
        if (++pos_ < len) return 1;
        if (!result_) result_ = factory_();
        return 0;
    }
    pos_ = -1;
    deleteResult();
    return 2;
}

// ---------------------------------------------------------------------------------------------
// Numbers

namespace {
// "-1.5e3" passes through kInteger, kFraction, kExponentLetter and kExponentDigits. A new or reset
// reader has state_ 0, so kStart must stay first.
enum NumberState { kStart, kInteger, kFraction, kExponentLetter, kExponentDigits, kNumberDone, kNumberError };

// from_chars agrees with the stream reading on every complete, in-range number and is much
// faster; convertStringTo settles the rest (an incomplete number reads as zero, one beyond the
// range of its type as the largest value of that sign).
template <typename T>
T convertNumber(const std::string& text) {
    T v = 0;
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, v);
    // Both tests are needed: for "1e" from_chars succeeds with 1 but stops before the letter, and
    // the end pointer shows that.
    if (res.ec == std::errc() && res.ptr == end) return v;
    return convertStringTo<T>(text);
}
}  // namespace

void JSONNumberParser::reset() {
    deleteResult();
    state_ = kStart;
    floating_ = false;
    text_.clear();
}

int JSONNumberParser::parse(char c, char next) {
    bool ok = false;
    switch (state_) {
        case kStart:
            if (c == '-' || isDigit(c)) {
                state_ = kInteger;
                ok = true;
            } else if (c == '.') {
                floating_ = true;
                state_ = kFraction;
                ok = true;
            }
            break;
        case kInteger:
            if (isDigit(c)) {
                ok = true;
            } else if (c == '.') {
                floating_ = true;
                state_ = kFraction;
                ok = true;
            } else if (c == 'e' || c == 'E') {
                floating_ = true;
                state_ = kExponentLetter;
                ok = true;
            }
            break;
        case kFraction:
            if (isDigit(c)) {
                ok = true;
            } else if (c == 'e' || c == 'E') {
                floating_ = true;
                state_ = kExponentLetter;
                ok = true;
            }
            break;
        case kExponentLetter:
            if (c == '+' || c == '-' || isDigit(c)) {
                // A sign is accepted directly after the exponent letter; once in kExponentDigits a
                // further sign is an error.
                state_ = kExponentDigits;
                ok = true;
            }
            break;
        case kExponentDigits:
            ok = isDigit(c);
            break;
        case kNumberDone:
            // A character other than a blank leaves ok false, and the code below then deletes the
            // finished number.
            if (isJSONSpace(c)) return 0;
            break;
        default:
            return 2;
    }
    if (!ok) {
        deleteResult();
        text_.clear();
        state_ = kNumberError;
        return 2;
    }
    text_.push_back(c);
    // The number goes on if the next character could belong to one, and ends here otherwise. In
    // "12," the '2' sees the comma and completes 12. In "1-2" the '1' asks for more and the '-'
    // then fails in kInteger.
    if (isDigit(next) || next == '+' || next == '-' || next == 'e' || next == 'E' || next == '.') return 1;
    // The spelling decides the type, not the size: "100" becomes a LongValue, "1e2" a DoubleValue.
    if (floating_) {
        result_ = new DoubleValue(convertNumber<double>(text_));
    } else {
        result_ = new LongValue(convertNumber<long>(text_));
    }
    text_.clear();
    state_ = kNumberDone;
    return 0;
}

int JSONNumberParser::parseRun(const char*& p, const char* end, char after) {
    int code = 1;
    while (p < end && code == 1) {
        // In these three states a digit leaves the state unchanged, which is what allows skipping
        // parse. The first digit after the start or after an exponent letter changes it and must
        // go through parse.
        if (state_ == kInteger || state_ == kFraction || state_ == kExponentDigits) {
            // A digit followed by a digit only extends the text; the run's last digit, whose
            // look-ahead decides whether the number ends, goes through parse(c, next).
            const char* q = p;
            while (q < end && isDigit(*q)) ++q;
            if (q - p >= 2) {
                // With "234," left to read, "23" is appended here and the '4' goes to parse with
                // the comma as look-ahead.
                text_.append(p, q - 1);
                p = q - 1;
            }
        }
        const char c = *p++;
        code = parse(c, p < end ? *p : after);
    }
    return code;
}

// ---------------------------------------------------------------------------------------------
// Arrays

namespace {
// The class starts state_ at 0, so kBeforeArray must remain the first name.
enum ArrayState {
    kBeforeArray,
    kArrayOpened,
    kArrayAfterComma,
    kArrayInElement,
    kArrayAfterElement,
    kArrayDone,
    kArrayError
};
}

// Elements of an unfinished array still belong to this reader; those of a finished one have moved
// into result_, which the base class deletes.
JSONArrayParser::~JSONArrayParser() {
    clearElements();
    delete nested_;
}

void JSONArrayParser::clearElements() {
    for (IRPCValue* v : elements_) delete v;
    elements_.clear();
}

void JSONArrayParser::reset() {
    deleteResult();
    clearElements();
    if (nested_) nested_->reset();
    state_ = kBeforeArray;
}

// A half-read element stays inside nested_ until the next reset or the destructor.
int JSONArrayParser::fail() {
    deleteResult();
    clearElements();
    state_ = kArrayError;
    return 2;
}

// The array's answer to the character on which the nested reader answered code.
int JSONArrayParser::elementRead(int code) {
    if (code == 1) {
        state_ = kArrayInElement;
        return 1;
    }
    if (code != 0) return fail();
    // From here the element is owned by elements_. The nested parser stays in its completed state
    // until the comma resets it.
    IRPCValue* element = nested_->stealResult();
    if (!element) return fail();
    elements_.push_back(element);
    state_ = kArrayAfterElement;
    return 1;
}

int JSONArrayParser::parse(char c, char next) {
    switch (state_) {
        case kBeforeArray:
            if (isJSONSpace(c)) return 1;
            // nestingLevel_ counts the containers around this one and is 0 for the outermost, so
            // 64 may be open at once and the 65th bracket fails.
            if (c != '[' || nestingLevel_ >= JSONParser::kMaxNestingDepth) return fail();
            if (!nested_) nested_ = new JSONParser(nestingLevel_ + 1);
            state_ = kArrayOpened;
            return 1;
        case kArrayOpened:
        case kArrayAfterComma:
            if (isJSONSpace(c)) return 1;
            if (c == ']') {
                // "[]" is an empty array, but a bracket right after a comma, as in "[1,]", is an
                // error.
                if (state_ == kArrayAfterComma) return fail();
                break;  // complete below
            }
            [[fallthrough]];
        case kArrayInElement:
            // An element ends on its own last character, so in "[1]" the number completes on the
            // '1' and the bracket still comes to the array.
            return elementRead(nested_->parse(c, next));
        case kArrayAfterElement:
            if (isJSONSpace(c)) return 1;
            if (c == ',') {
                // Without the reset the nested parser would still be in its completed state and
                // reject the next element.
                nested_->reset();
                state_ = kArrayAfterComma;
                return 1;
            }
            if (c != ']') return fail();
            break;  // complete below
        case kArrayDone:
            return isJSONSpace(c) ? 0 : fail();
        default:
            return 2;
    }
    // A copy of the exact size: the array gets one allocation, and elements_ keeps its room for
    // the next array instead of growing again from nothing.
    ArrayValue* array = new ArrayValue();
    array->elements.assign(elements_.begin(), elements_.end());
    // This drops the pointers without deleting the values, which now belong to the array.
    elements_.clear();
    result_ = array;
    state_ = kArrayDone;
    return 0;
}

// An element's characters go to the nested parser in one run; the array's own characters
// (brackets, commas, blanks between) one by one.
int JSONArrayParser::parseRun(const char*& p, const char* end, char after) {
    int code = 1;
    while (p < end && code == 1) {
        const bool opened = state_ == kArrayOpened || state_ == kArrayAfterComma;
        // Blanks must not reach the nested parser from here. It would answer 1 to them, the state
        // would become kArrayInElement, and the bracket of "[ ]" would then be read as a bad
        // element.
        if (state_ == kArrayInElement || (opened && !isJSONSpace(*p) && *p != ']')) {
            // The nested run stops after the element's last character. elementRead turns its 0
            // into a 1, so the loop carries on with the comma or bracket.
            code = elementRead(nested_->parseRun(p, end, after));
            continue;
        }
        const char c = *p++;
        code = parse(c, p < end ? *p : after);
    }
    return code;
}

// ---------------------------------------------------------------------------------------------
// Objects

namespace {
// As with arrays, the initial state_ of 0 has to mean kBeforeObject.
enum ObjectState {
    kBeforeObject,
    kObjectOpened,
    kObjectName,
    kObjectAfterName,
    kObjectValue,
    kObjectAfterValue,
    kObjectAfterComma,
    kObjectDone,
    kObjectError
};
}

JSONObjectParser::~JSONObjectParser() {
    delete nested_;
}

void JSONObjectParser::reset() {
    deleteResult();
    name_.reset();
    if (nested_) nested_->reset();
    currentName_.clear();
    state_ = kBeforeObject;
}

// Deleting the result gives up the members read so far. What name_ and nested_ still hold goes at
// the next reset.
int JSONObjectParser::fail() {
    deleteResult();
    state_ = kObjectError;
    return 2;
}

// The object's answers to the character on which the name's or the value's reader answered code.
int JSONObjectParser::nameRead(int code) {
    if (code == 1) return 1;
    if (code != 0) return fail();
    currentName_ = std::move(name_.text_);
    // The move leaves the name reader's text unspecified; the reset empties it and makes the
    // reader ready for the next name.
    name_.reset();
    state_ = kObjectAfterName;
    return 1;
}

int JSONObjectParser::valueRead(int code) {
    if (code == 1) return 1;
    if (code != 0) return fail();
    IRPCValue* value = nested_->stealResult();
    if (!value) return fail();
    auto& fields = static_cast<ObjectValue*>(result_)->fields;
    // Room for a few members at once, instead of growing the table member by member.
    if (fields.empty()) fields.reserve(8);
    if (!fields.try_emplace(std::move(currentName_), value).second) {
        // The table did not take the value, so it is still owned here and must be deleted. In
        // {"a":1,"a":2} this happens on the '2'.
        delete value;
        return fail();  // duplicate names are rejected
    }
    // The name was moved from, so it is cleared to a known state.
    currentName_.clear();
    state_ = kObjectAfterValue;
    return 1;
}

int JSONObjectParser::parse(char c, char next) {
    switch (state_) {
        case kBeforeObject:
            if (isJSONSpace(c)) return 1;
            if (c != '{' || nestingLevel_ >= JSONParser::kMaxNestingDepth) return fail();
            // The object is made at the brace so that members go straight into it; valueRead
            // depends on it being there.
            result_ = new ObjectValue();
            state_ = kObjectOpened;
            return 1;
        case kObjectOpened:
        case kObjectAfterComma:
            if (isJSONSpace(c)) return 1;
            // The brace may close an object that has just been opened. After a comma it falls
            // through to the quote test and fails, so a trailing comma is rejected.
            if (c == '}' && state_ == kObjectOpened) {
                state_ = kObjectDone;
                return 0;
            }
            if (c != '"') return fail();
            name_.reset();
            // The name reader expects its own opening quote. The answer need not be checked, as a
            // fresh reader returns 1 for a quote.
            name_.parse(c, next);
            state_ = kObjectName;
            return 1;
        case kObjectName:
            return nameRead(name_.parse(c, next));
        case kObjectAfterName:
            if (isJSONSpace(c)) return 1;
            if (c != ':') return fail();
            if (nested_) {
                // The parser is kept from member to member and still holds the completed state of
                // the last value, so it has to be reset first.
                nested_->reset();
            } else {
                nested_ = new JSONParser(nestingLevel_ + 1);
            }
            state_ = kObjectValue;
            return 1;
        case kObjectValue:
            // As in arrays, a number ends on its last digit, which leaves the following comma or
            // brace to the object.
            return valueRead(nested_->parse(c, next));
        case kObjectAfterValue:
            if (isJSONSpace(c)) return 1;
            if (c == '}') {
                state_ = kObjectDone;
                return 0;
            }
            if (c != ',') return fail();
            state_ = kObjectAfterComma;
            return 1;
        case kObjectDone:
            return isJSONSpace(c) ? 0 : fail();
        default:
            return 2;
    }
}

// A member name and a member value go to their readers in one run each.
int JSONObjectParser::parseRun(const char*& p, const char* end, char after) {
    int code = 1;
    while (p < end && code == 1) {
        if (state_ == kObjectName) {
            code = nameRead(name_.parseRun(p, end, after));
        } else if (state_ == kObjectValue) {
            // Blanks after the colon may go to the nested parser, unlike in an array: a value must
            // follow here, so a closing brace in its place is rightly a syntax error.
            code = valueRead(nested_->parseRun(p, end, after));
        } else {
            const char c = *p++;
            code = parse(c, p < end ? *p : after);
        }
    }
    return code;
}
