// Whole-array moves of the data array against a plain memory copy of the same
// size: assignment from and to a plain array, Clone and a contiguous block
// copy of 10^7 singles. Each reports bytes per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "common/darray/DArray.h"
#include "common/darray/DArrayBlock.h"

using namespace kyd::vitrum;
using kyd::com::PlainArray;
using kyd::com::VarType;

namespace {

constexpr std::int32_t kCount = 10'000'000;
// 10^7 singles of 4 bytes each, 4·10^7 bytes, the amount every benchmark reports per iteration.
constexpr std::int64_t kBytes = static_cast<std::int64_t>(kCount) * sizeof(float);

PlainArray filledPlainArray() {
    PlainArray p(VarType::Single, {{1, kCount}});
    float* data = p.dataAs<float>();
    // Element i holds i, so the contents differ from element to element.
    for (std::int32_t i = 0; i < kCount; ++i) data[i] = static_cast<float>(i);
    return p;
}

std::shared_ptr<DArray> filledArray() {
    auto a = std::make_shared<DArray>();
    a->AssignSingleArray(filledPlainArray());
    return a;
}

void BM_Memcpy(benchmark::State& state) {
    std::unique_ptr<char[]> from(new char[kBytes]), to(new char[kBytes]);
    // Both buffers are written before timing so their pages are mapped and the loop measures
    // copying alone.
    std::memset(from.get(), 1, kBytes);
    std::memset(to.get(), 0, kBytes);
    for (auto _ : state) {
        std::memcpy(to.get(), from.get(), kBytes);
        // DoNotOptimize and ClobberMemory keep the copy from being dropped as unused.
        benchmark::DoNotOptimize(to.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

// The same copy into a buffer allocated for it, as a clone must do.
void BM_MemcpyIntoNewBuffer(benchmark::State& state) {
    std::unique_ptr<char[]> from(new char[kBytes]);
    std::memset(from.get(), 1, kBytes);
    for (auto _ : state) {
        // Allocation happens inside the loop, so the time includes getting fresh memory.
        std::unique_ptr<char[]> to(new char[kBytes]);
        std::memcpy(to.get(), from.get(), kBytes);
        benchmark::DoNotOptimize(to.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_AssignSingleArray(benchmark::State& state) {
    const PlainArray source = filledPlainArray();
    DArray a;
    // A first assignment outside the loop, so iterations measure assigning into an array that
    // already holds data of this size.
    a.AssignSingleArray(source);
    for (auto _ : state) {
        a.AssignSingleArray(source);
        benchmark::DoNotOptimize(a.Address(0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_GetSingleArray(benchmark::State& state) {
    auto a = filledArray();
    PlainArray target;
    a->GetSingleArray(target, 1);
    for (auto _ : state) {
        a->GetSingleArray(target, 1);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Clone(benchmark::State& state) {
    auto a = filledArray();
    for (auto _ : state) {
        auto c = a->Clone();
        benchmark::DoNotOptimize(c.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_BlockCopy(benchmark::State& state) {
    auto source = filledArray();
    auto target = filledArray();
    // The whole source as one block, wrapped in a variant once; only the copy into target is
    // timed.
    auto whole = source->Block();
    kyd::com::Variant block(whole);
    for (auto _ : state) {
        // Resets the cursor each iteration so the block always lands at the start.
        target->MoveFirst();
        target->setBlockAtCursor(block);
        benchmark::DoNotOptimize(target->Address(0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

}  // namespace

// The memory-copy baselines are registered first, so their rates head the output for comparison
// with the array moves.
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyIntoNewBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssignSingleArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSingleArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockCopy)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
