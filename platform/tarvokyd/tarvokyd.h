/* libTarvoKyd: the result-file reader. Dimensions, times, locations, parameters and selected
 * values of history (.his) and map (.map) files, for the chart server's KydFile.
 *
 * Plain C interface, loaded with dlopen and resolved by name; the function-pointer typedefs at
 * the end match the prototypes. The functions return nothing: each reports through its error
 * code argument (0 success, else one of the numbers below).
 *
 * Arguments
 * - Every number is passed by pointer ("by reference"); tables (the dimension list, the time
 *   definition, the selector tables) and result arrays by their address.
 * - Texts (file name, dimension name, name pattern) are NUL-terminated; trailing blanks are not
 *   part of them (callers pad the file name with blanks). A file name longer than 8192 bytes
 *   before its NUL is refused.
 * - The constant arguments (the zeros and ones the reader passes, and the work area) are
 *   accepted as given and not used; they may be NULL.
 * - Name fields are 21 bytes, blank-padded, no NUL.
 *
 * What the files offer
 * - One location dimension. History files: the locations with their names and identifiers.
 *   Map files: the segments, identifiers 1..n, named "segment 1" .. "segment n" as the
 *   viewer lists them.
 * - Parameters: the names as stored; identifiers 1..n in file order; the unit is the text
 *   inside the last pair of brackets "(...)" or "[...]" of the name (a closing bracket cut
 *   off with the end of the name may be missing), else blank.
 * - Times: Julian days (day 0 = 1899-12-30 00:00 is Julian 2415018.5), in file order.
 * - Type numbers: 0 for every location, parameter and time (the files carry no types).
 *
 * Errors (the error code; results not written are left as they were except where a function
 * says it fills them with the missing value)
 *   3 the file is not a history or map file, 10 it does not exist, 14 it may not be read,
 *   21 it ends inside what was to be read, 22 interface error (a NULL pointer where a table or
 *   result is needed, a count below 0 or one that does not match the selection, an unknown
 *   dimension name, a file name without end), 99 other error (also: out of memory).
 *
 * Reading touches the header, the int32 time of each record and, for GETMAT, only the bytes of
 * the selected values.
 */
#ifndef TARVOKYD_H
#define TARVOKYD_H

#include <stdint.h>

#if defined(__GNUC__)
#define TARVOKYD_API __attribute__((visibility("default")))
#else
#define TARVOKYD_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* dimName "tim", "loc" or "par" (any case). dims, five int32:
 *   "tim": [0] = 1, [1] = number of times
 *   "loc": [0] = number of location dimensions (1), [1] = number of locations
 *   "par": [0] = 1, [1] = number of parameters
 * the other elements 0. On failure all five are 0. */
TARVOKYD_API void GETDIM(const char* file, int32_t* reserved1, const char* dimName,
                         int32_t* reserved2, int32_t* reserved3, int32_t* reserved4, int32_t* dims,
                         int32_t* error, int16_t* work);

/* timeDef: nDefs pairs (from, to) of Julian days; the times inside any pair are returned, in
 * file order, at most capacity of them; count = the number returned. timeTypes gets 0 each. */
TARVOKYD_API void GETTME(const char* file, int32_t* reserved1, const double* timeDef,
                         int32_t* nDefs, int32_t* reserved2, int32_t* reserved3, int32_t* capacity,
                         double* times, double* timeTypes, int32_t* count, int32_t* error,
                         int16_t* work);

/* The locations whose names match pattern ("*" any run, "?" one character; case ignored;
 * an empty pattern matches all), in list order, at most capacity of them: names (21-byte
 * fields), types, identifiers; count = the number returned. */
TARVOKYD_API void GETLOC(const char* file, int32_t* reserved1, const char* pattern,
                         int32_t* reserved2, int32_t* reserved3, int32_t* reserved4,
                         int32_t* capacity, char* names, int32_t* types, int32_t* ids,
                         int32_t* count, int32_t* error, int16_t* work);

/* As GETLOC, for parameters: names and units (21-byte fields), types, identifiers. */
TARVOKYD_API void GETPAR(const char* file, int32_t* reserved1, const char* pattern,
                         int32_t* reserved2, int32_t* reserved3, int32_t* reserved4,
                         int32_t* capacity, int32_t* reserved5, char* names, char* units,
                         int32_t* types, int32_t* ids, int32_t* count, int32_t* error,
                         int16_t* work);

/* The values of the parameter with identifier *parId for a selection.
 * locSel: 3 x 3 int32, per location dimension d the first identifier, the last identifier and
 *   the step; the locations are the identifiers first, first + step, ... (count(d) = 1 +
 *   (last - first) / step rounded half to even; 1 when that is below 1 or beyond an int32,
 *   or the step is 0).
 *   Dimensions 1 and 2 do not exist in the files: their elements beyond the first are missing.
 * timeSel: three doubles, the first and the last Julian day and the step in days; the times
 *   are first + k * step (count = 1 + whole part of (last - first) / step; 1 when below 1 or
 *   beyond an int32, or the step is 0 or a value not finite). The span and the step are taken
 *   in whole milliseconds, so that a step computed as the difference of two Julian days
 *   neither loses the last time nor drifts over many steps. Each time is matched to the first
 *   record with that time (within half a second, and less than half a step).
 * values: *nValues floats, location dimension 0 fastest, then dimensions 1, 2, time slowest;
 *   *nValues must be the product of the counts (else error 22). Identifiers and times that the
 *   file does not hold give *missing; on any error every value is *missing (none are written
 *   when missing is NULL). An unknown parameter identifier is error 22. */
TARVOKYD_API void GETMAT(const char* file, int32_t* reserved1, int32_t* parId,
                         const int32_t* locSel, const double* timeSel, float* missing,
                         int32_t* reserved2, int32_t* nValues, float* values, int32_t* error,
                         int16_t* work);

typedef void (*GETDIM_Fn)(const char*, int32_t*, const char*, int32_t*, int32_t*, int32_t*,
                          int32_t*, int32_t*, int16_t*);
typedef void (*GETTME_Fn)(const char*, int32_t*, const double*, int32_t*, int32_t*, int32_t*,
                          int32_t*, double*, double*, int32_t*, int32_t*, int16_t*);
typedef void (*GETLOC_Fn)(const char*, int32_t*, const char*, int32_t*, int32_t*, int32_t*,
                          int32_t*, char*, int32_t*, int32_t*, int32_t*, int32_t*, int16_t*);
typedef void (*GETPAR_Fn)(const char*, int32_t*, const char*, int32_t*, int32_t*, int32_t*,
                          int32_t*, int32_t*, char*, char*, int32_t*, int32_t*, int32_t*, int32_t*,
                          int16_t*);
typedef void (*GETMAT_Fn)(const char*, int32_t*, int32_t*, const int32_t*, const double*, float*,
                          int32_t*, int32_t*, float*, int32_t*, int16_t*);

#ifdef __cplusplus
}
#endif

#endif /* TARVOKYD_H */
