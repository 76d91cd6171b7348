#include "exchange/ForeignXml.h"

#include <expat.h>

#include <climits>
#include <cstring>

#include "common/StringHelpers.h"

namespace exchange {

namespace {

// Between an element's namespace and its local name in expat's names; no namespace name holds
// it (expat refuses one that does) and no XML name can.
constexpr char kForeignXmlSeparator = '\x01';

void splitForeignXmlName(const char* full, std::string& space, std::string& local) {
    const char* cut = std::strrchr(full, kForeignXmlSeparator);
    if (cut == nullptr) {
        space.clear();
        local = full;
    } else {
        space.assign(full, cut);
        local = cut + 1;
    }
}

int foreignXmlLine(XML_Parser parser) {
    const XML_Size line = XML_GetCurrentLineNumber(parser);
    return line > static_cast<XML_Size>(INT_MAX) ? INT_MAX : static_cast<int>(line);
}

// Whether the text is UTF-16 (its byte order mark, or the two bytes of a "<" in either order).
bool looksLikeUtf16(const std::string& text) {
    if (text.size() < 2) return false;
    const unsigned char a = static_cast<unsigned char>(text[0]), b = static_cast<unsigned char>(text[1]);
    return (a == 0xFE && b == 0xFF) || (a == 0xFF && b == 0xFE) || (a == 0 && b == '<') || (a == '<' && b == 0);
}

// Windows' Western encoding, which expat does not know by itself and GPS programs on Windows
// declare: Latin-1 but for 0x80..0x9F (-1: a byte it leaves undefined).
constexpr int kWindows1252High[32] = {0x20AC, -1,     0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, -1,     0x017D, -1,
                                      -1,     0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, -1,     0x017E, 0x0178};

int XMLCALL foreignXmlEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    const std::string wanted = convertStringToUpper(name != nullptr ? name : "");
    if (wanted != "WINDOWS-1252" && wanted != "CP1252") return XML_STATUS_ERROR;
    for (int byte = 0; byte < 256; ++byte)
        info->map[byte] = byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// Expat's words for the fault, without its "not well-formed" where it has it.
std::string expatReason(XML_Error code) {
    const char* text = XML_ErrorString(code);
    std::string reason = text != nullptr ? text : "unknown fault";
    static const std::string lead = "not well-formed (";
    if (reason.compare(0, lead.size(), lead) == 0 && reason.back() == ')')
        reason = reason.substr(lead.size(), reason.size() - lead.size() - 1);
    return reason;
}

}  // namespace

const std::string* ForeignXmlElement::attribute(const char* local) const {
    for (const auto& pair : attributes)
        if (pair.first == local) return &pair.second;
    return nullptr;
}

struct ForeignXml::Callbacks {
    static void start(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* self = static_cast<ForeignXml*>(data);
        ++self->depth;
        self->sawRoot = true;
        if (self->stopped) return;
        if (self->depth > kMaxDepth) {
            self->refuse("the elements are nested deeper than " + std::to_string(kMaxDepth));
            return;
        }
        ForeignXmlElement element;
        splitForeignXmlName(name, element.space, element.name);
        element.line = foreignXmlLine(static_cast<XML_Parser>(self->parser));
        element.depth = self->depth;
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
            // Only the attributes of no namespace: those of other vocabularies are theirs.
            if (std::strchr(a[0], kForeignXmlSeparator) != nullptr) continue;
            element.attributes.emplace_back(a[0], a[1]);
        }
        self->handler->onStart(element);
    }

    static void end(void* data, const XML_Char*) {
        auto* self = static_cast<ForeignXml*>(data);
        const int closing = self->depth--;
        if (!self->stopped) self->handler->onEnd(closing);
    }

    static void text(void* data, const XML_Char* text, int length) {
        auto* self = static_cast<ForeignXml*>(data);
        if (!self->stopped && length > 0) self->handler->onText(self->depth, text, static_cast<size_t>(length));
    }

    // Entities of the file's own would be expanded into the text (and, declared external, read
    // from wherever they point): no route file needs them, so none is taken.
    static void entityDeclaration(void* data, const XML_Char* name, int parameterEntity, const XML_Char*, int,
                                  const XML_Char*, const XML_Char* systemId, const XML_Char*, const XML_Char*) {
        auto* self = static_cast<ForeignXml*>(data);
        self->refuse(std::string("the file declares the ") + (systemId != nullptr ? "external " : "") + "entity " +
                     (parameterEntity ? "%" : "") + name + ", and no entity of a file's own is read");
    }

    // A reference to an entity nobody declared here (expat passes it over when the document
    // type names a definition outside the file, which is never read).
    static void skippedEntity(void* data, const XML_Char* name, int parameterEntity) {
        auto* self = static_cast<ForeignXml*>(data);
        self->refuse(std::string("the entity ") + (parameterEntity ? "%" : "&") + name +
                     "; is not defined in the file (definitions outside it are not read)");
    }
};

void ForeignXml::refuse(const std::string& reason) {
    if (stopped) return;
    stopped = true;
    why = reason;
    failedLine = parser != nullptr ? foreignXmlLine(static_cast<XML_Parser>(parser)) : 0;
    if (parser != nullptr) XML_StopParser(static_cast<XML_Parser>(parser), XML_FALSE);
}

ForeignXml::Outcome ForeignXml::read(const std::string& text, ForeignXmlHandler& with) {
    handler = &with;
    depth = 0;
    sawRoot = false;
    stopped = false;
    why.clear();
    failedLine = 0;
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        why = "the file is too large to read";
        return Outcome::malformed;
    }
    XML_Parser p = XML_ParserCreateNS(nullptr, kForeignXmlSeparator);
    if (p == nullptr) {
        why = "no memory to read the file";
        return Outcome::malformed;
    }
    parser = p;
    XML_SetUserData(p, this);
    XML_SetElementHandler(p, &Callbacks::start, &Callbacks::end);
    XML_SetCharacterDataHandler(p, &Callbacks::text);
    XML_SetEntityDeclHandler(p, &Callbacks::entityDeclaration);
    XML_SetSkippedEntityHandler(p, &Callbacks::skippedEntity);
    // No external entity is ever loaded: no handler for them, and parameter entities (the
    // document type's definitions outside the file) are never parsed.
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetUnknownEncodingHandler(p, &foreignXmlEncoding, nullptr);

    const XML_Status status = XML_Parse(p, text.data(), static_cast<int>(text.size()), XML_TRUE);
    Outcome outcome = Outcome::read;
    if (stopped) {
        outcome = Outcome::refused;
    } else if (status != XML_STATUS_OK) {
        const XML_Error code = XML_GetErrorCode(p);
        const XML_Index at = XML_GetCurrentByteIndex(p);
        const bool atEnd = at < 0 || static_cast<size_t>(at) >= text.size();
        if (code == XML_ERROR_NO_ELEMENTS && !sawRoot) {
            outcome = Outcome::noElement;
        } else if (sawRoot && depth > 0 &&
                   (code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
                    code == XML_ERROR_PARTIAL_CHAR || code == XML_ERROR_UNCLOSED_CDATA_SECTION) &&
                   (atEnd || code != XML_ERROR_PARTIAL_CHAR)) {
            outcome = Outcome::cutShort;
        } else {
            outcome = Outcome::malformed;
            failedLine = foreignXmlLine(p);
            if (code == XML_ERROR_INVALID_TOKEN && !atEnd && text[static_cast<size_t>(at)] == '\0' &&
                !looksLikeUtf16(text))
                why = "the file holds a NUL character, which XML does not allow";
            else
                why = "this is no well-formed XML (" + expatReason(code) + ")";
        }
    }
    XML_ParserFree(p);
    parser = nullptr;
    handler = nullptr;
    return outcome;
}

}  // namespace exchange
