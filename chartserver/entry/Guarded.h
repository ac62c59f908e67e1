// The one place where failures inside the chart server become the errors its
// callers see: a ComError passes as it is; anything else becomes a ComError
// with source "KydObjects10" (7 for memory, 5 otherwise).
#pragma once

#include <new>
#include <stdexcept>
#include <utility>

#include "platform/com/ComError.h"

namespace kyd::chart {

template <class F>
decltype(auto) guarded(F&& f) {
    try {
        return std::forward<F>(f)();
    } catch (const com::ComError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw com::ComError(com::errors::OutOfMemory, "KydObjects10", "Out of memory");
    } catch (const std::exception& e) {
        throw com::ComError(com::errors::InvalidCall, "KydObjects10", e.what());
    }
}

}  // namespace kyd::chart
