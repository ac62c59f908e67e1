// Reads a selection of values (parameters x locations x time steps) from a history or map
// file, touching only the bytes of the selected values in as few reads as the selection
// allows.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/zevozuv/PltLayout.h"

namespace zevozuv {

// Fills values[p + np*(l + nl*t)] for the given 1-based indices (any order, repeats allowed).
// Indices are checked against the layout and `nRecords` before anything is read (error 22).
//
// The plan, made once per call: the selected values of one record, sorted by their place in
// the record, become segments (stretches that are contiguous both in the record and in the
// output), and the segments become reads (runs), neighbouring segments sharing a read when the
// gap between them is small. When one read covers nearly the whole record, consecutive time
// steps are read together in blocks of a few MiB.
void readSelection(int fd, const std::string& path, const PltLayout& layout, uint64_t nRecords,
                   std::span<const int32_t> pars, std::span<const int32_t> locs,
                   std::span<const int32_t> times, float* values);

}  // namespace zevozuv
