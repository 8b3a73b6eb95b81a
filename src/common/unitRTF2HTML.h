#pragma once
// Rich text (RTF) to a small HTML fragment: bold, italic, underline, text colours from the colour
// table, paragraphs and line breaks, "\'hh" and "\uN" characters, with the characters HTML
// reserves escaped. Used when rich text from the clipboard is pasted as HTML; any input converts
// without exhausting the stack, however deeply its groups nest.
#include <string>

// Clears Result and fills it with the HTML of Rtf. Unless OmitBody is set, the result begins with
// "<body>" and ends with "</body>" and CR LF. A "}" outside every group raises Exception
// "Mismatched curly brackets" and a bad "\'hh" escape EConvertError; Result then holds what was
// written so far. Text that ends inside groups is converted as if they were closed there.
void RtfToHtml(const std::wstring& Rtf, bool OmitBody, std::wstring& Result);
