// One open history or map file: the library's handle of the file and copies of
// its dimensions (parameters, locations, time steps with names, identifiers and
// descriptions); converts between names, identifiers, times and index values
// and reads and writes blocks of values. Every array runs from Base (0 or 1).
// Objects come from OpenDataSet, CreateHisFile and CreateMapFile (PltLibrary.h).
#pragma once

#include <cstdint>
#include <string>

#include "viewer/plt/BasedArray.h"

namespace kyd::plt {

using StringArray = BasedArray<std::string>;
using IntArray = BasedArray<std::int32_t>;
using DoubleArray = BasedArray<double>;

class TVOPLTDataSet {
  public:
    TVOPLTDataSet() = default;
    // Closes the file when it is still open.
    ~TVOPLTDataSet();
    TVOPLTDataSet(const TVOPLTDataSet&) = delete;
    TVOPLTDataSet& operator=(const TVOPLTDataSet&) = delete;

    // Binding, once per object: to a file opened for reading, to a new history
    // file, to a new map file. Argument errors are raised before anything is kept.
    void InitOpen(std::int32_t handle, std::int32_t Base);
    void InitHis(std::int32_t handle, const StringArray& ParNames, const IntArray& LocIntIds,
                 const StringArray& LocNames, std::int32_t Base);
    void InitMap(std::int32_t handle, const StringArray& ParNames, std::int32_t NSegments,
                 std::int32_t Base);

    // Close the handle to the TVO stream.
    void Close_();
    // Reads the next time step: values[parameter, location]; its time goes to LastTime.
    FloatArray2 GetNextFloats();
    // Returns the block of values for the indices given: values[parameter, location, time].
    FloatArray3 GetSelectionFloats(const IntArray& ParIndices, const IntArray& LocIndices,
                                   const IntArray& TimeIndices);
    // The handle to the TVO stream.
    std::int32_t Handle() const { return handle_; }
    // Is the TVO stream open?
    bool isOpen() const { return handle_ != 0; }
    // Returns the timestep information as julian dates.
    DoubleArray Julians();
    // Date value of the block last read by GetNextFloats.
    double LastTime() const;
    // Returns the identifiers for all the locations from the dataset.
    IntArray LocIntIds() const;
    StringArray LocNames() const;
    StringArray LocDescriptions() const;
    void PutLocDescriptions(const StringArray& descriptions);
    std::int32_t NLocs() const;
    std::int32_t NPars() const;
    // Number of time steps; reads the times first when they are not read yet.
    std::int32_t NTimes();
    // All index values: Base ... Base + n - 1.
    IntArray LocIndices() const;
    IntArray ParIndices() const;
    // Returns the identifiers for the parameters from the dataset.
    IntArray ParIntIds() const;
    StringArray ParNames() const;
    StringArray ParDescriptions() const;
    void PutParDescriptions(const StringArray& descriptions);
    // Writes a block of values [parameter, location] for the given time to the dataset.
    void PutFloats(const FloatArray2& Values, double aTime);
    // Writes a block of values [parameter, location, time] to the dataset.
    void PutAllFloats(const FloatArray3& Values, const DoubleArray& Times);
    // Writes the next time step.
    void PutNextFloats(const FloatArray2& Values);
    // The items at the given index values, read through the checked properties.
    IntArray SelectionLocIntIds(const IntArray& Indices) const;
    StringArray SelectionLocNames(const IntArray& Indices) const;
    IntArray SelectionParIntIds(const IntArray& Indices) const;
    StringArray SelectionParNames(const IntArray& Indices) const;
    DoubleArray SelectionTimes(const IntArray& Indices);
    // All time index values; the time steps as date values.
    IntArray TimeIndices();
    DoubleArray Times();
    // Converts the array of descriptive names to an array with the indices in the dataset.
    IntArray toLocIndices(const StringArray& Names) const;
    IntArray toParIndices(const StringArray& Names) const;
    // Converts the array of identifiers to an array with the indices in the dataset.
    IntArray toLocIndicesFromIntIds(const IntArray& IntIds) const;
    IntArray toParIndicesFromIntIds(const IntArray& IntIds) const;
    // Converts the array with the indices to an array of identifiers in the dataset.
    IntArray toLocIntIds(const IntArray& Indices) const;
    IntArray toParIntIds(const IntArray& Indices) const;
    // The items at the given index values, read directly.
    StringArray toLocNames(const IntArray& Indices) const;
    StringArray toLocDescriptions(const IntArray& Indices) const;
    StringArray toParNames(const IntArray& Indices) const;
    StringArray toParDescriptions(const IntArray& Indices) const;
    // Date values to time index values (within 0.25 s), -1 when not found.
    IntArray toTimeIndices(const DoubleArray& theTimes);
    // The date values at the given index values.
    DoubleArray toTimes(const IntArray& Indices);
    // Header lines 1 to 4 of the file.
    std::string RunID1();
    std::string RunID2();
    std::string RunID3();
    std::string RunID4();

    // Lower bound of every array.
    std::int32_t Base() const { return base_; }

  private:
    void checkBinding(std::int32_t handle, std::int32_t Base) const;
    void CheckOpen() const;
    void RaiseLastError(std::int32_t result) const;
    void LoadLocNames();
    void LoadPars();
    void LoadTimes();
    void loadTimesWhenNeeded();
    void checkValues2(const FloatArray2& Values) const;
    std::string GetHeaderLine(std::int32_t line);
    void putDescriptions(std::int32_t kind, const StringArray& descriptions, std::int32_t count,
                         const char* countName, StringArray& target);
    IntArray indexArray(std::int32_t n) const;

    std::int32_t handle_ = 0;
    bool bound_ = false;
    std::int32_t base_ = 1;
    std::int32_t nPars_ = 0;
    std::int32_t nLocs_ = 0;
    std::int32_t nTimes_ = 0;
    StringArray parNames_;
    IntArray parIntIds_;
    StringArray parDescriptions_;
    StringArray locNames_;
    IntArray locIntIds_;
    StringArray locDescriptions_;
    DoubleArray julians_;
    DoubleArray times_;
    double lastTime_ = 0.0;
    std::string subName_;
};

}  // namespace kyd::plt
