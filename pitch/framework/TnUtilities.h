// Free helpers of the framework: whole-file reads, module directory, name lookup, number texts.
#pragma once

#include <cstddef>

class TnList;
class TnRoot;

// Reads a whole file into a new buffer that the caller frees with delete[]; NULL with size 0
// when the file cannot be opened, is empty or reads short.
unsigned char* readWholeFile(const char* path, std::size_t& size);

// The directory of the module holding this code, ending with '/'; empty when unknown or when
// the path does not fit the buffer.
void getModuleDirectory(char* buffer, std::size_t size);

// Cuts a path after its last '/' in place; empty when it has none.
void cutToDirectory(char* path);

// First item of the list (TnRoot objects) whose nameIs is true; NULL for a NULL list or name.
TnRoot* findNamedObject(const TnList* list, const char* name);

// "-Inf" for -infinity or NaN, "Inf" for +infinity, else fixed notation with the decimals
// clamped to 0..20. Always terminated when size > 0.
void formatValue(char* buffer, std::size_t size, double value, int decimals);

// "-Inf" and "Inf" (any case) give the infinities; anything else goes through atof; NULL is 0.
double parseValue(const char* text);

// Clamps a normalised value into 0..1; NaN gives 0.
double sanitiseNormalised(double x);
