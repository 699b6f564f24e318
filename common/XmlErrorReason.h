#pragma once
// The reason of an XML parse error in the program's language: the common
// errors of the parser by their code, with the names the parser reported
// (an element, an attribute, an entity) put in their places.

#include <string>

namespace zo {

// What the parser reported about its first error; texts are UTF-8, as the
// parser gives them.
struct XmlParserError {
    int code = 0;
    std::string str1, str2, str3;  // the names the error is about, by the code
    int int1 = 0;                  // a line number, by the code
    std::string message;           // the parser's own (English) text
};

// The reason in Windows-1251: the Russian text of a common error, else the
// parser's own text.
std::string XmlErrorReason(const XmlParserError& error);

}  // namespace zo
