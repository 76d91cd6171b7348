/*
 * Turns bytes into open and close callbacks with a state machine that keeps everything it needs in
 * the parser object, so input may arrive in pieces of any size. Each '<' met in text pushes a new
 * element before its kind is known; an opening tag fills in its name and attributes and reports
 * it, while a closing tag or a skipped construct takes it off again. Open elements form a chain
 * through their parent pointers, with the innermost one current. A separate helper escapes text
 * for writing.
 */
#include "common/XMLParser.h"

#include <cstdio>
#include <fstream>

namespace {

bool isXMLSpace(char c) {
    return c == '\t' || c == '\n' || c == ' ';
}

// States of the byte machine.
enum {
    // Must stay 0, the value a new parser's state starts with.
    kText = 0,
    kAfterLess = 1,
    kName = 2,
    kInTag = 3,
    kAttributeName = 4,
    kAfterEquals = 5,
    kValue = 6,
    kAfterSlash = 7,
    kAfterLessSlash = 8,
    kClosingName = 9,
    kSkipped = 10,
    kSkippedEnd = 11,
    kAfterBang = 12,
    kAfterBangDash = 13,
    kCDataStart = 14,
    kCData = 15,
    kCDataEnd = 16,
    kStopped = 17  // nesting limit reached: the rest of the input is ignored
};

}  // namespace

std::string XMLTag::getInheritance() const {
    std::string out = name;
    for (const XMLTag* p = parent; p; p = p->parent) {
        out += "->";
        out += p->name;
    }
    return out;
}

void XMLTag::printInheritance() const {
    std::printf("%s\n", getInheritance().c_str());
}

// The default filter is created here so that the text state can call the filter without testing
// for null.
XMLParser::XMLParser(IParsingCallback* callback) : callback_(callback), filter_(new IIntermediateCharacterFilter()) {}

// Input may end with elements still open; they are freed from the innermost outwards, without
// callbacks.
XMLParser::~XMLParser() {
    delete filter_;
    while (current_) {
        XMLTag* parent = current_->parent;
        delete current_;
        current_ = parent;
    }
}

void XMLParser::setIntermediateCharacterFilter(IIntermediateCharacterFilter* filter) {
    if (!filter) return;
    delete filter_;
    filter_ = filter;
}

void XMLParser::OnFinishFile() {
    if (callback_) callback_->OnFinishFile(this);
}

void XMLParser::OnFinishAll() {
    if (callback_) callback_->OnFinishAll(this);
}

// The counter has to fall with every element removed, since openTag measures the nesting depth by
// it.
void XMLParser::domBack() {
    if (!current_) {
        std::printf("domBack without dom\n");
        return;
    }
    XMLTag* parent = current_->parent;
    delete current_;
    current_ = parent;
    --openElements_;
}

void XMLParser::pushTag() {
    current_ = new XMLTag(current_);
    ++openElements_;
}

// takeToken returns a copy and leaves the old text in place, so every new token has to overwrite
// it here or clear it first.
void XMLParser::startToken(char c) {
    token_.assign(1, c);
}

// Runs once name and attributes are complete. The depth is tested here and not at the "<", because
// the element pushed for a closing tag also counts: with 256 elements open, a closing tag raises
// the count to 257 for a moment and must still work. A 257th opening tag stops the parser and is
// not reported.
void XMLParser::openTag() {
    if (openElements_ > kMaxOpenElements) {
        std::printf("XML nested deeper than %d elements, rest of the input ignored\n", kMaxOpenElements);
        state_ = kStopped;
        return;
    }
    state_ = kText;
    if (callback_) callback_->OnOpenTag(this);
}

// The temporary element goes first, so that the current one is the element being closed. With
// nothing open, a stray closing tag is ignored. A wrong name causes a warning, yet the innermost
// element is closed all the same. The callback runs before the final domBack so it can still read
// name, attributes and content.
void XMLParser::closeTag() {
    domBack();  // the element made at this closing tag's "<"
    if (!current_) return;
    const std::string closing = takeToken();
    if (closing != current_->name) {
        // The line counter starts at 0, hence the + 1.
        std::printf("WARNING: Closing tag </%s> closes <%s> line: %i\n  See inheritance: ", closing.c_str(),
                    current_->name.c_str(), line_ + 1);
        current_->printInheritance();
    }
    if (callback_) callback_->OnCloseTag(this);
    domBack();
}

void XMLParser::parse(char c) {
    if (c == '\n') ++line_;
    switch (state_) {
        case kText:
            if (c == '<') {
                pushTag();
                state_ = kAfterLess;
            } else if (current_ && filter_->useIntermediateChar(c)) {
                // Between tags the current element is the enclosing one, so text after a child
                // goes on in its parent: "<a>x<b/>y</a>" gives a the content "xy". Text outside
                // every element is dropped.
                current_->content.put(c);
            }
            break;
        case kAfterLess:
            if (c == '/') {
                state_ = kAfterLessSlash;
            } else if (c == '?') {
                state_ = kSkipped;
            } else if (c == '!') {
                state_ = kAfterBang;
            } else if (!isXMLSpace(c)) {
                startToken(c);
                state_ = kName;
            }
            break;
        case kName:
            if (isXMLSpace(c)) {
                current_->name = takeToken();
                state_ = kInTag;
            } else if (c == '/') {
                current_->name = takeToken();
                state_ = kAfterSlash;
            } else if (c == '>') {
                current_->name = takeToken();
                openTag();
            } else {
                token_.push_back(c);
            }
            break;
        case kInTag:
            if (c == '/') {
                state_ = kAfterSlash;
            } else if (c == '>') {
                openTag();
            } else if (!isXMLSpace(c)) {
                startToken(c);
                state_ = kAttributeName;
            }
            break;
        case kAttributeName:
            if (c == '=') {
                attributeName_ = takeToken();
                state_ = kAfterEquals;
            } else if (!isXMLSpace(c)) {
                token_.push_back(c);
            }
            break;
        case kAfterEquals:
            if (c == '"') {
                // The token still holds the attribute name; without clearing it, a="1" would yield
                // the value "a1".
                token_.clear();
                state_ = kValue;
            }
            break;
        case kValue:
            if (c == '"') {
                // Inside the quotes '>' , '/' and '<' are ordinary bytes. A repeated attribute
                // keeps its last value.
                current_->attributes[attributeName_] = takeToken();
                state_ = kInTag;
            } else {
                token_.push_back(c);
            }
            break;
        case kAfterSlash:
            if (c == '>') {
                // An element such as <b/> is opened and closed in one step, so the callback sees
                // the same pair of calls as for <b></b>. If openTag hit the nesting limit, no
                // opening was reported and no closing may follow.
                openTag();
                if (state_ == kStopped) break;
                if (callback_) callback_->OnCloseTag(this);
                domBack();
            } else if (!isXMLSpace(c)) {
                startToken(c);
                state_ = kAttributeName;
            }
            break;
        case kAfterLessSlash:
            if (!isXMLSpace(c)) {
                startToken(c);
                state_ = kClosingName;
            }
            break;
        case kClosingName:
            if (c == '>') {
                state_ = kText;
                closeTag();
            } else if (!isXMLSpace(c)) {
                token_.push_back(c);
            }
            break;
        case kSkipped:
            if (c == '?' || c == '-') state_ = kSkippedEnd;
            break;
        case kSkippedEnd:
            if (c == '>') {
                domBack();  // drops the element made at this "<"
                state_ = kText;
            } else if (c != '?' && c != '-') {
                // Staying in this state on a further '-' or '?' lets a run such as "--->" still
                // end the skipped part.
                state_ = kSkipped;
            }
            break;
        case kAfterBang:
            if (c == '-') {
                state_ = kAfterBangDash;
            } else if (c == '[') {
                startToken('[');
                state_ = kCDataStart;
            } else {
                startToken('!');
                token_.push_back(c);
                state_ = kName;
            }
            break;
        case kAfterBangDash:
            if (c == '-') {
                state_ = kSkipped;
            } else {
                startToken('!');
                token_.push_back('-');
                token_.push_back(c);
                state_ = kName;
            }
            break;
        case kCDataStart:
            token_.push_back(c);
            if (c == '[') {
                state_ = kCData;
            } else if (c < 'A' || c > 'Z') {
                state_ = kName;
            }
            break;
        case kCData:
            if (c == ']') state_ = kCDataEnd;
            break;
        case kCDataEnd:
            state_ = kSkippedEnd;
            break;
        default:
            break;
    }
}

void parseFile(XMLParser* parser, std::string path) {
    if (!parser) return;
    std::ifstream in(path, std::ios::binary);
    if (in) {
        char buf[4096];
        // The last read usually comes up short and fails while still delivering bytes, so gcount
        // decides as well. A 5000-byte file gives 4096 bytes, then 904 with a failed stream, and
        // the break ends the loop.
        while (in.read(buf, sizeof(buf)) || in.gcount() > 0) {
            const std::streamsize n = in.gcount();
            for (std::streamsize i = 0; i < n; ++i) parser->parse(buf[i]);
            if (!in) break;
        }
    }
    parser->OnFinishFile();
}

std::string escapeXMLText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be
                // negative, count as below 0x20 and turn into spaces.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    out += ' ';
                else
                    out += c;
        }
    }
    return out;
}
