// Reading a float from text with the result strtof gives, without its cost for the plain
// decimal numbers data files hold.
#pragma once

// As std::strtof(text, end): the same value, bit for bit, and the same end. A plain
// decimal number after white space (an optional sign, a value below 2^24 in its digits,
// at most 10 digits after the point, no exponent) is converted at once; any other text
// goes to strtof.
float ParseFloatText(const char* text, char** end);
