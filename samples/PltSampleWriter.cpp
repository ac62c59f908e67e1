// The sample results as history and map files, written through libzevozuv.
#include "samples/PltSampleWriter.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/zevozuv/zevozuv.h"

namespace kyd::samples {

namespace {

// Each text is cut or space-padded to exactly `width` characters, and the pieces are joined into
// one fixed-width block. For example, {"A", "BCD"} with width 2 gives "A BC".
std::string nameBlock(const std::vector<std::string>& texts, int32_t width) {
    std::string block;
    for (const std::string& text : texts) {
        std::string slot = text.substr(0, static_cast<size_t>(width));
        slot.resize(static_cast<size_t>(width), ' ');
        block += slot;
    }
    return block;
}

// Throws with the library's last error when `result` is 0.
int32_t checked(int32_t result, const std::string& what) {
    if (result == 0) {
        char message[100] = {};
        TVOFGETLASTERRORMSG(message, sizeof message);
        // A result of 0 counts as failure. The code and message are read from the library right
        // after the failing call, before any other library call can change them.
        throw std::runtime_error(what + " failed (" + std::to_string(TVOFGETLASTERROR()) +
                                 "): " + message);
    }
    return result;
}

void addDescriptions(int32_t handle, int32_t kind, const std::vector<std::string>& texts) {
    // The width comes from the library, so the block's slots match what it reads back.
    const int32_t width = TVOFGETMAXDESCRLEN();
    std::string block = nameBlock(texts, width);
    int32_t n = static_cast<int32_t>(texts.size());
    // handle, kind and n are passed by address, which is why they are local copies.
    checked(TVOFPLTADDDESCRIPTIONS(&handle, &kind, &n, block.data(), width), "Adding descriptions");
}

// The library names the description file after the data file.
std::string descriptionsOf(const std::string& dataFile) { return dataFile + ".dsc"; }

}  // namespace

PltSampleWriter::PendingPair::PendingPair(const std::string& target) : data(target) {
    // data's constructor has already cleared a leftover temporary data file. This also clears its
    // leftover "<temporary>.dsc"; remove returns false without throwing when that file does not
    // exist.
    std::filesystem::remove(descriptionsOf(temporary()));
}

PltSampleWriter::PendingPair::~PendingPair() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove(descriptionsOf(temporary()), ec);
}

void PltSampleWriter::PendingPair::commit() {
    // The data file is moved first, then its .dsc companion is renamed to sit beside the target.
    data.commit();
    std::filesystem::rename(descriptionsOf(temporary()), descriptionsOf(data.target().string()));
}

PltSampleWriter::PltSampleWriter(std::string folder) : folder_(std::move(folder)) {}

PltSampleWriter::~PltSampleWriter() {
    // Closes only the handles that finish has not already closed and zeroed, for example when
    // begin or write threw.
    if (hisHandle_ != 0) TVOFPLTCLOSE(&hisHandle_);
    if (mapHandle_ != 0) TVOFPLTCLOSE(&mapHandle_);
}

void PltSampleWriter::begin(const SampleLayout& layout) {
    const int32_t runIdWidth = TVOFGETHISRUNIDSIZE();
    const int32_t parWidth = TVOFGETMAXPARLEN();
    const int32_t locWidth = TVOFGETMAXLOCLEN();
    // runIds is converted to a vector so it fits nameBlock. The three run lines go into one block
    // of slots, each runIdWidth wide.
    std::string runIds = nameBlock({layout.runIds.begin(), layout.runIds.end()}, runIdWidth);
    std::string pars = nameBlock(layout.parameterNames, parWidth);
    std::string locs = nameBlock(layout.stationNames, locWidth);
    // The counts are kept as members because every TVOFPLTPUTFLOATS call in write takes them by
    // address.
    nPars_ = static_cast<int32_t>(layout.parameterNames.size());
    nStations_ = static_cast<int32_t>(layout.stationNames.size());
    nSegments_ = layout.segmentCount;
    std::vector<int32_t> ids;
    // Station identifiers are numbered 1 to n in the order of stationNames.
    for (int32_t i = 1; i <= nStations_; ++i) ids.push_back(i);
    int32_t type = 2;
    double start = layout.startJulian, end = layout.endJulian;

    his_ = std::make_unique<PendingPair>(folder_ + "/river.his");
    // The library writes under the temporary name, while error messages name the final target.
    const std::string his = his_->temporary();
    hisHandle_ =
        checked(TVOFPLTDEFINE_5A(his.c_str(), static_cast<int32_t>(his.size()), runIds.data(),
                                 runIdWidth, &type, &nPars_, pars.data(), parWidth, &nStations_,
                                 ids.data(), locs.data(), locWidth, &start, &end),
                "Defining " + his_->data.target().string());
    // Kind 1 takes the parameter descriptions, and kind 2 takes the location descriptions
    // (stations here, segments for the map).
    addDescriptions(hisHandle_, 1, layout.parameterDescriptions);
    addDescriptions(hisHandle_, 2, layout.stationDescriptions);

    map_ = std::make_unique<PendingPair>(folder_ + "/river.map");
    const std::string map = map_->temporary();
    mapHandle_ = checked(
        TVOFPLTDEFINE_14A(map.c_str(), static_cast<int32_t>(map.size()), runIds.data(), runIdWidth,
                          &type, &nPars_, pars.data(), parWidth, &nSegments_, &start, &end),
        "Defining " + map_->data.target().string());
    addDescriptions(mapHandle_, 1, layout.parameterDescriptions);
    addDescriptions(mapHandle_, 2, layout.segmentDescriptions);
}

void PltSampleWriter::write(const SampleStep& step) {
    double julian = step.julian;
    // The spans are copied into vectors so that non-const pointers can be passed. Each vector
    // holds nPars_ values per location, laid out as values[p + nPars * location].
    std::vector<float> stations(step.stations.begin(), step.stations.end());
    std::vector<float> segments(step.segments.begin(), step.segments.end());
    checked(TVOFPLTPUTFLOATS(&hisHandle_, &julian, &nPars_, &nStations_, stations.data()),
            "Writing the history file");
    checked(TVOFPLTPUTFLOATS(&mapHandle_, &julian, &nPars_, &nSegments_, segments.data()),
            "Writing the map file");
}

void PltSampleWriter::finish() {
    // Each handle is zeroed right after it closes, so the destructor does not close it again. If
    // closing the history file throws, the map handle stays set and the destructor closes it.
    checked(TVOFPLTCLOSE(&hisHandle_), "Closing the history file");
    hisHandle_ = 0;
    checked(TVOFPLTCLOSE(&mapHandle_), "Closing the map file");
    mapHandle_ = 0;
    // Commits come only after both closes have succeeded. If a close fails, neither target is
    // replaced.
    his_->commit();
    map_->commit();
}

}  // namespace kyd::samples
