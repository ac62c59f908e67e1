/* libzevozuv: reads and writes history (.his) and map (.map) result files.
 *
 * Plain C interface, loaded by the viewer with dlopen and resolved by name; the function-pointer
 * typedefs at the end match the prototypes.
 *
 * Conventions
 * - Results are int32_t. Operations that fill something return 1 on success and 0 on failure;
 *   the count operations return the count, 0 on failure; TVOFPLTGETDATASET and the define
 *   operations return a handle (a small positive integer), 0 on failure.
 * - Every argument is passed by pointer except the string lengths and block widths, which are
 *   passed by value. Index arguments count from 1.
 * - The n of the name, identifier and description operations runs from 1 to the file's count;
 *   fewer than the count fills the first n.
 * - A file name is `name` followed by its length in bytes; the name need not be NUL-terminated
 *   (it ends at its length, or at a NUL inside it).
 * - A name block holds n texts of `width` bytes each, text i (from 0) at bytes i*width ..
 *   i*width+width-1, blank-padded, no NUL. Longer texts are cut to the slot; when a block is read,
 *   a NUL inside a slot ends that text.
 * - Text buffers (version, error message, header line) are filled with the text and a NUL when it
 *   fits; TVOFPLTGETHEADERLINE writes the 40-byte line and a NUL (41 bytes of the 1000).
 * - A file's kind is taken from its name when it is opened: ".map" (any case) is a map file,
 *   anything else a history file. A map file's locations are its segments: blank names and
 *   identifiers 1..n.
 *
 * Reading
 * - Opening reads the header's first 168 bytes only; names, identifiers and times are read
 *   when asked for, values only as selected. Files may exceed 4 GiB.
 *
 * Last error
 * - Every operation except TVOFGETLASTERROR, TVOFGETLASTERRORMSG, TVOFGETVERSION and the four
 *   width queries starts by resetting the last error to 0; a failing operation then sets it.
 *   So after a successful call TVOFGETLASTERROR returns 0, and a count of 0 with a last error of
 *   0 is a real count.
 * - Numbers: 3 the file is not of the indicated type (bad header or counts), 10 the file does not
 *   exist, 11 no free handle, 12 the file is already open for writing, 14 access denied (also:
 *   writing through a handle opened for reading), 18 write error, 21 unexpected end of file (read
 *   past the last record, or a file cut short), 22 interface error (NULL pointer, count or width
 *   below 1, index out of range, dimensions that differ from the file's, unknown handle), 32
 *   more time steps than an int32 counts, 40 a date or time that cannot be stored, 92 no space
 *   left on device, 99 other error.
 *   TVOFGETLASTERRORMSG gives a text naming the file where one is involved.
 *
 * Writing
 * - The define operations create the file, or replace an existing one (atomically: the header
 *   is written to a new file that is then renamed over the old one), and remove a stale
 *   companion description file. The type argument must be 2. The run identification lines are
 *   cut or padded to 40 bytes, names to 20; _2A and _12A leave lines 1-3 blank, _2A numbers the
 *   locations 1..n. Line 4 holds the start as T0 with a unit of 1 s, grown to 60, 3600 or
 *   86400 s when the span from start to end in seconds does not fit an int32.
 * - TVOFPLTPUTFLOATS appends a record at the given Julian day, rounded to the unit.
 *   TVOFPLTPUTNEXTFLOATS appends a record at: T0 for the first record; the last time plus one
 *   unit for the second; the last time plus the difference of the last two times after that.
 * - A record whose write fails is cut off again: the file keeps whole records only.
 * - Each record is written with one write call, so another handle on the same file counts the
 *   records up to the last complete one (TVOFPLTGETNTIMES looks at the file's size each time).
 * - Descriptions live in the companion file "<data file>.dsc" (sections [Parameters] and
 *   [Locations], keys the 1-based positions). Absent descriptions read as blanks.
 */
#ifndef ZEVOZUV_H
#define ZEVOZUV_H

#include <stdint.h>

#if defined(__GNUC__)
#define ZEVOZUV_API __attribute__((visibility("default")))
#else
#define ZEVOZUV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Library */
ZEVOZUV_API int32_t TVOFINIT(void);
ZEVOZUV_API int32_t TVOFINITBYFILE(const char* file, int32_t fileLen);
ZEVOZUV_API int32_t TVOFGETVERSION(char* buffer, int32_t bufferLen);
ZEVOZUV_API int32_t TVOFGETLASTERROR(void);
ZEVOZUV_API int32_t TVOFGETLASTERRORMSG(char* buffer, int32_t bufferLen);
ZEVOZUV_API int32_t TVOFGETHISRUNIDSIZE(void);
ZEVOZUV_API int32_t TVOFGETMAXPARLEN(void);
ZEVOZUV_API int32_t TVOFGETMAXLOCLEN(void);
ZEVOZUV_API int32_t TVOFGETMAXDESCRLEN(void);

/* Opening and reading */
ZEVOZUV_API int32_t TVOFPLTGETDATASET(const char* file, int32_t fileLen);
ZEVOZUV_API int32_t TVOFPLTCLOSE(int32_t* handle);
ZEVOZUV_API int32_t TVOFPLTGETNPARS(int32_t* handle);
ZEVOZUV_API int32_t TVOFPLTGETNLOCS(int32_t* handle);
ZEVOZUV_API int32_t TVOFPLTGETNTIMES(int32_t* handle);
ZEVOZUV_API int32_t TVOFPLTGETPARS(int32_t* handle, int32_t* n, char* block, int32_t width);
ZEVOZUV_API int32_t TVOFPLTGETLOCS(int32_t* handle, int32_t* n, char* block, int32_t width);
ZEVOZUV_API int32_t TVOFPLTGETINTIDS(int32_t* handle, int32_t* n, int32_t* ids);
/* kind: 1 parameters, 2 locations */
ZEVOZUV_API int32_t TVOFPLTGETDESCRIPTIONS(int32_t* handle, int32_t* kind, int32_t* n, char* block,
                                           int32_t width);
ZEVOZUV_API int32_t TVOFPLTADDDESCRIPTIONS(int32_t* handle, int32_t* kind, int32_t* n,
                                           const char* block, int32_t width);
/* Fills the Julian days of the first n records (n from 1 to the number of records; more is
 * error 21). */
ZEVOZUV_API int32_t TVOFPLTGETTIMES(int32_t* handle, int32_t* n, double* julians);
/* line 1..4; buffer of at least 41 bytes (callers pass 1000) */
ZEVOZUV_API int32_t TVOFPLTGETHEADERLINE(int32_t* handle, int32_t* line, char* buffer);
/* Reads the record after the one read last (the first record after opening); np and nl must be
 * the file's counts; values[p + np*l]. */
ZEVOZUV_API int32_t TVOFPLTGETNEXTFLOATS(int32_t* handle, int32_t* np, int32_t* nl, double* julian,
                                         float* values);
/* values[p + np*(l + nl*t)] for the p-th parameter index, l-th location index and t-th time
 * index given (indices from 1, in any order, repeats allowed). */
ZEVOZUV_API int32_t TVOFPLTGETSELECTIONFLOATS(int32_t* handle, int32_t* np, int32_t* pars,
                                              int32_t* nl, int32_t* locs, int32_t* nt,
                                              int32_t* times, float* values);

/* Writing (handles from the define operations only) */
ZEVOZUV_API int32_t TVOFPLTPUTFLOATS(int32_t* handle, double* julian, int32_t* np, int32_t* nl,
                                     float* values);
ZEVOZUV_API int32_t TVOFPLTPUTNEXTFLOATS(int32_t* handle, int32_t* np, int32_t* nl, float* values);
ZEVOZUV_API int32_t TVOFPLTDEFINE_2A(const char* file, int32_t fileLen, int32_t* type, int32_t* np,
                                     const char* pars, int32_t parWidth, int32_t* nl,
                                     const char* locs, int32_t locWidth, double* startJulian,
                                     double* endJulian);
ZEVOZUV_API int32_t TVOFPLTDEFINE_5A(const char* file, int32_t fileLen, const char* runIds,
                                     int32_t runIdWidth, int32_t* type, int32_t* np,
                                     const char* pars, int32_t parWidth, int32_t* nl,
                                     int32_t* locIds, const char* locs, int32_t locWidth,
                                     double* startJulian, double* endJulian);
ZEVOZUV_API int32_t TVOFPLTDEFINE_12A(const char* file, int32_t fileLen, int32_t* type, int32_t* np,
                                      const char* pars, int32_t parWidth, int32_t* nSegs,
                                      double* startJulian, double* endJulian);
ZEVOZUV_API int32_t TVOFPLTDEFINE_14A(const char* file, int32_t fileLen, const char* runIds,
                                      int32_t runIdWidth, int32_t* type, int32_t* np,
                                      const char* pars, int32_t parWidth, int32_t* nSegs,
                                      double* startJulian, double* endJulian);

/* Function-pointer types, for resolving the symbols by name. */
typedef int32_t (*TVOFINIT_Fn)(void);
typedef int32_t (*TVOFINITBYFILE_Fn)(const char*, int32_t);
typedef int32_t (*TVOFGETVERSION_Fn)(char*, int32_t);
typedef int32_t (*TVOFGETLASTERROR_Fn)(void);
typedef int32_t (*TVOFGETLASTERRORMSG_Fn)(char*, int32_t);
typedef int32_t (*TVOFGETHISRUNIDSIZE_Fn)(void);
typedef int32_t (*TVOFGETMAXPARLEN_Fn)(void);
typedef int32_t (*TVOFGETMAXLOCLEN_Fn)(void);
typedef int32_t (*TVOFGETMAXDESCRLEN_Fn)(void);
typedef int32_t (*TVOFPLTGETDATASET_Fn)(const char*, int32_t);
typedef int32_t (*TVOFPLTCLOSE_Fn)(int32_t*);
typedef int32_t (*TVOFPLTGETNPARS_Fn)(int32_t*);
typedef int32_t (*TVOFPLTGETNLOCS_Fn)(int32_t*);
typedef int32_t (*TVOFPLTGETNTIMES_Fn)(int32_t*);
typedef int32_t (*TVOFPLTGETPARS_Fn)(int32_t*, int32_t*, char*, int32_t);
typedef int32_t (*TVOFPLTGETLOCS_Fn)(int32_t*, int32_t*, char*, int32_t);
typedef int32_t (*TVOFPLTGETINTIDS_Fn)(int32_t*, int32_t*, int32_t*);
typedef int32_t (*TVOFPLTGETDESCRIPTIONS_Fn)(int32_t*, int32_t*, int32_t*, char*, int32_t);
typedef int32_t (*TVOFPLTADDDESCRIPTIONS_Fn)(int32_t*, int32_t*, int32_t*, const char*, int32_t);
typedef int32_t (*TVOFPLTGETTIMES_Fn)(int32_t*, int32_t*, double*);
typedef int32_t (*TVOFPLTGETHEADERLINE_Fn)(int32_t*, int32_t*, char*);
typedef int32_t (*TVOFPLTGETNEXTFLOATS_Fn)(int32_t*, int32_t*, int32_t*, double*, float*);
typedef int32_t (*TVOFPLTGETSELECTIONFLOATS_Fn)(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                                                int32_t*, int32_t*, float*);
typedef int32_t (*TVOFPLTPUTFLOATS_Fn)(int32_t*, double*, int32_t*, int32_t*, float*);
typedef int32_t (*TVOFPLTPUTNEXTFLOATS_Fn)(int32_t*, int32_t*, int32_t*, float*);
typedef int32_t (*TVOFPLTDEFINE_2A_Fn)(const char*, int32_t, int32_t*, int32_t*, const char*,
                                       int32_t, int32_t*, const char*, int32_t, double*, double*);
typedef int32_t (*TVOFPLTDEFINE_5A_Fn)(const char*, int32_t, const char*, int32_t, int32_t*,
                                       int32_t*, const char*, int32_t, int32_t*, int32_t*,
                                       const char*, int32_t, double*, double*);
typedef int32_t (*TVOFPLTDEFINE_12A_Fn)(const char*, int32_t, int32_t*, int32_t*, const char*,
                                        int32_t, int32_t*, double*, double*);
typedef int32_t (*TVOFPLTDEFINE_14A_Fn)(const char*, int32_t, const char*, int32_t, int32_t*,
                                        int32_t*, const char*, int32_t, int32_t*, double*, double*);

#ifdef __cplusplus
}
#endif

#endif /* ZEVOZUV_H */
