// Text splitting and replacing, number <-> text conversions ("C" locale), the wide formatter and UTF-8 <-> wide.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// Pieces of text between delimiters; with dropDelimiter false each piece keeps its delimiter.
// An empty text gives no pieces and a trailing delimiter adds no empty last piece.
std::deque<std::string> SplitString(const std::string& text, char delimiter, bool dropDelimiter);
// As SplitString, appending the pieces to out.
void SplitStringInto(const std::string& text, char delimiter, std::deque<std::string>& out, bool dropDelimiter);

// Replaces every occurrence of pattern in text; an empty pattern changes nothing.
void ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement);
void ReplaceAllWide(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement);

// One decimal number from the start of the text (leading white space skipped); 0 when none can be read.
int32_t StringToInt(const std::string& text);
uint32_t StringToUInt(const std::string& text);
float StringToFloat(const std::string& text);

std::string IntToString(int32_t value);
std::string UIntToString(uint32_t value);
// The byte's value as a decimal number.
std::string ByteToString(uint8_t value);
std::wstring IntToWString(int32_t value);

// Formats into buffer (capacity in characters, terminating zero included). Directives: %%, and
// %[0][width][.precision][l] followed by s (wide text), d or i (int32_t), f (double); other letters print
// nothing. Answers the length written, -1 when the buffer was too small (the output is cut there), 0 for a
// null %s argument (the output ends there), 0 without writing for capacity 0 or a null format.
int FormatWideV(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args);
int FormatWide(wchar_t* buffer, size_t capacity, const wchar_t* format, ...);
// Formats into out, growing the buffer from 64 characters by 256 until the text fits; answers the result.
int FormatWideString(std::wstring& out, const wchar_t* format, ...);

// UTF-8 <-> wide (UTF-32) texts.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
