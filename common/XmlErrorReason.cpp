/*
 * Turns a libxml2 parse error into a reason in Windows-1251. It looks the error's code up in a
 * fixed table of Russian UTF-8 texts and fills each text's placeholders with the names and line
 * number the parser reported. It converts the result only after filling, so the inserted names are
 * converted along with the text. A code with no entry falls back to the parser's own message,
 * converted the same way.
 */
#include "common/XmlErrorReason.h"

#include "platform/Cp1251.h"

#include <libxml/xmlerror.h>


namespace zo {

namespace {

// "{1}", "{2}", "{3}" stand for the names the parser reported, "{n}" for its
// line number; a text uses only those its code always reports.
struct ReasonText {
    // The libxml2 error code this text answers.
    int code;
    const char* text;  // UTF-8
};

// Searched front to back by XmlErrorReason; the first entry whose code matches is used, and a code
// with no entry gets the parser's message.
const ReasonText kReasons[] = {
    {XML_ERR_NO_MEMORY, "Недостаточно памяти для разбора файла"},
    {XML_ERR_DOCUMENT_EMPTY, "Ожидался начальный тег: символ '<' не найден"},
    {XML_ERR_DOCUMENT_END, "Лишние данные после конца документа"},
    {XML_ERR_INVALID_HEX_CHARREF, "Недопустимая шестнадцатеричная ссылка на символ"},
    {XML_ERR_INVALID_DEC_CHARREF, "Недопустимая десятичная ссылка на символ"},
    {XML_ERR_INVALID_CHARREF, "Недопустимая ссылка на символ"},
    {XML_ERR_INVALID_CHAR, "Недопустимый символ или текст не в кодировке файла"},
    {XML_ERR_ENTITYREF_NO_NAME, "После '&' нет имени сущности"},
    {XML_ERR_ENTITYREF_SEMICOL_MISSING, "Ссылка на сущность не закрыта символом ';'"},
    {XML_ERR_UNDECLARED_ENTITY, "Сущность '{1}' не определена"},
    {XML_ERR_UNKNOWN_ENCODING, "Неизвестная кодировка {1}"},
    {XML_ERR_UNSUPPORTED_ENCODING, "Кодировка {1} не поддерживается"},
    {XML_ERR_STRING_NOT_STARTED, "Ожидалась строка в кавычках"},
    {XML_ERR_STRING_NOT_CLOSED, "Строка не закрыта кавычкой"},
    {XML_ERR_LT_IN_ATTRIBUTE, "Символ '<' в значении атрибута недопустим"},
    {XML_ERR_ATTRIBUTE_NOT_STARTED, "Значение атрибута должно быть в кавычках"},
    {XML_ERR_ATTRIBUTE_NOT_FINISHED, "Значение атрибута не закрыто кавычкой"},
    {XML_ERR_ATTRIBUTE_WITHOUT_VALUE, "У атрибута {1} нет значения"},
    {XML_ERR_ATTRIBUTE_REDEFINED, "Атрибут {1} задан повторно"},
    {XML_ERR_COMMENT_NOT_FINISHED, "Комментарий не закрыт"},
    {XML_ERR_PI_NOT_FINISHED, "Инструкция обработки {1} не закрыта"},
    {XML_ERR_XMLDECL_NOT_FINISHED, "Объявление XML не закрыто символами '?>'"},
    {XML_ERR_DOCTYPE_NOT_FINISHED, "Объявление DOCTYPE не закрыто"},
    {XML_ERR_CDATA_NOT_FINISHED, "Раздел CDATA не закрыт"},
    {XML_ERR_RESERVED_XML_NAME, "Объявление XML допустимо только в начале документа"},
    {XML_ERR_SPACE_REQUIRED, "Пропущен обязательный пробел (например, между атрибутами)"},
    {XML_ERR_NAME_REQUIRED, "Пропущено или недопустимо имя тега, атрибута или сущности"},
    {XML_ERR_LT_REQUIRED, "Ожидался символ '<'"},
    {XML_ERR_GT_REQUIRED, "Тег не закрыт символом '>'"},
    {XML_ERR_LTSLASH_REQUIRED, "Ожидался закрывающий тег '</'"},
    {XML_ERR_EQUAL_REQUIRED, "После имени атрибута ожидался знак '='"},
    {XML_ERR_TAG_NAME_MISMATCH, "Открывающий тег {1} (строка {n}) не совпадает с закрывающим тегом {2}"},
    {XML_ERR_TAG_NOT_FINISHED, "Данные кончились внутри тега {1}, открытого в строке {n}"},
    {XML_ERR_HYPHEN_IN_COMMENT, "Два дефиса подряд внутри комментария"},
    {XML_ERR_INVALID_ENCODING, "Текст не соответствует кодировке файла"},
    {XML_ERR_NOT_WELL_BALANCED, "Теги документа не сбалансированы"},
    {XML_ERR_EXTRA_CONTENT, "Лишние данные после конца документа"},
    {XML_ERR_ENTITY_LOOP, "Сущности ссылаются друг на друга по кругу"},
    {XML_ERR_VERSION_MISSING, "В объявлении XML не указана версия"},
    {XML_ERR_NAME_TOO_LONG, "Слишком длинное имя"},
    // The reader stops itself at a declaration of an entity.
    {XML_ERR_USER_STOP, "Объявления сущностей в файле не допускаются"},
    {XML_NS_ERR_UNDEFINED_NAMESPACE, "Префикс пространства имён {1} не определён"},
};

// A name as the box quotes it: at most kNameBytes bytes of it (a whole
// character last), then "...".
constexpr size_t kNameBytes = 100;

// Cuts a name longer than kNameBytes back to a UTF-8 character boundary. Example: a 150-byte name
// whose byte 100 continues a two-byte letter starting at byte 99 steps back to end 99 and keeps
// bytes 0 to 98, then "..." follows. The result is at most kNameBytes + 3 bytes.
std::string quotedName(const std::string& name) {
    if (name.size() <= kNameBytes) return name;
    // The byte at index kNameBytes is the first one dropped; when it is a continuation byte
    // (10xxxxxx), the character it belongs to began earlier and is dropped whole.
    size_t end = kNameBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end) + "...";
}

// Copies text byte by byte. A placeholder is exactly three bytes, '{', one of 1, 2, 3 or n, then
// '}'. Any other brace sequence such as "{4}" or "{}" is copied literally. UTF-8 bytes of Cyrillic
// letters never equal '{', so they pass through unchanged.
std::string filled(const char* text, const XmlParserError& error) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        // p[1] is tested before p[2] is read, so a '{' just before the terminator never reads past
        // the end of text.
        if (p[0] == '{' && p[1] && p[2] == '}') {
            switch (p[1]) {
            // Together with the loop's ++p, p += 2 skips all three bytes of the placeholder.
            case '1': out += quotedName(error.str1); p += 2; continue;
            case '2': out += quotedName(error.str2); p += 2; continue;
            case '3': out += quotedName(error.str3); p += 2; continue;
            // The line number is written in decimal, e.g. 42 becomes "42".
            case 'n': out += std::to_string(error.int1); p += 2; continue;
            default: break;
            }
        }
        out += *p;
    }
    return out;
}

}  // namespace

std::string XmlErrorReason(const XmlParserError& error) {
    for (const ReasonText& reason : kReasons) {
        if (reason.code == error.code) return platform::utf8ToCp1251(filled(reason.text, error));
    }
    // No table entry for this code: the parser's own English text, converted to Windows-1251 like
    // the Russian ones.
    return platform::utf8ToCp1251(error.message);
}

}  // namespace zo
