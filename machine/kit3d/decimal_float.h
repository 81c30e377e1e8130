// A word of a shape script read as a float, as the C library's strtof reads it, without its
// cost for the plain decimals that shape scripts are made of.
#pragma once

namespace machine::kit3d {

// Exactly std::strtof(text, end) in the "C" locale: the same correctly rounded value and the
// same end. A plain decimal that makes up the whole text (a sign, digits with at most one
// point, an exponent) whose digits are all zeros, or form an integer of at most 2^24 with a power of ten
// at most 10^10 either way is one rounding of two exact floats; every other text is handed to
// strtof (the browser build's works in software long double, far slower).
float decimal_to_float(const char* text, char** end);

}  // namespace machine::kit3d
