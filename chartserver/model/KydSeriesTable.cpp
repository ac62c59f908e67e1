// KydSeriesTable: series from pairs of table columns.
#include "chartserver/model/KydSeriesTable.h"

#include "chartserver/model/CaptionText.h"
#include "chartserver/model/ChartServices.h"
#include "chartserver/model/KydChart.h"
#include "chartserver/model/KydSeries.h"
#include "common/darray/DArray.h"
#include "common/functions/coFunctions.h"
#include "platform/com/ComError.h"

namespace kyd::chart {

void* KydSeriesTable::interfacePointer(const com::Guid& iid) noexcept {
    if (iid == IID) return static_cast<KydSeriesTable*>(this);
    return Object::interfacePointer(iid);
}

// Creates a single-precision array on first use, so DArray() never returns null, and column()
// relies on that once Add has called it.
DArrayPtr KydSeriesTable::DArray() {
    if (!array_) {
        array_ = std::make_shared<vitrum::DArray>();
        array_->setTypeNumber(vitrum::daSingle);
    }
    return array_;
}

DArrayPtr KydSeriesTable::ColumnNames() {
    auto a = DArray();
    auto names = a->Labels(0, 0);
    if (!names) {
        // The new label array gets one entry per column, or none when the array has no dimensions,
        // and is attached so that callers can fill it.
        names = vitrum::functions().NewStringArray(
            vitrum::coWideCharacter, 0, {com::Variant(a->DimensionCount() > 0 ? a->Count(0) : 0)});
        a->setLabels(names, 0, 0);
    }
    return names;
}

void KydSeriesTable::setColumnNames(DArrayPtr names) {
    DArray()->setLabels(std::move(names), 0, 0);
}

bool KydSeriesTable::isDateTimeSeries() { return DArray()->DateTimeDimension() >= 0; }

void KydSeriesTable::setIsDateTimeSeries(bool value) {
    // Rows, in dimension 1, become the date-time dimension; -1 clears it.
    DArray()->setDateTimeDimension(value ? 1 : -1);
}

// Element (c, r) sits at c + r × weight: with weight 4, column 1 row 2 is element 9. Double data
// stays double and every other type becomes single. The column label is split into quantity and
// unit.
DArrayPtr KydSeriesTable::column(std::int32_t c) {
    auto& a = *array_;
    const std::int32_t rows = a.DimensionCount() > 1 ? a.Count(1) : 1;
    auto col = std::make_shared<vitrum::DArray>();
    col->setTypeNumber(a.TypeNumber() == vitrum::daDouble ? vitrum::daDouble : vitrum::daSingle);
    col->setCount(rows, 0);
    col->AllocateMemoryIfNecessary();
    const std::int32_t weight = a.DimensionCount() > 1 ? a.DimensionWeight(1) : 1;
    for (std::int32_t r = 0; r < rows; ++r)
        col->setValueAsDouble(r, a.ValueAsDouble(c + r * weight));
    const QuantityUnit qu = splitQuantityUnit(a.Label(c, 0, 0));
    col->setQuantity(qu.quantity, -1);
    col->setUnit(qu.unit, -1);
    col->setCaption(qu.quantity, -1);
    col->setName(qu.quantity);
    col->setNullValue(a.NullValue());
    return col;
}

void KydSeriesTable::Add() {
    auto chart = parent_.lock();
    if (!chart)
        throw com::ComError(com::errors::ObjectNotSet, "KydSeriesTable",
                            "The table belongs to no chart");
    auto a = DArray();
    if (a->DimensionCount() == 0) return;
    const bool dates = isDateTimeSeries();
    const std::int32_t columns = a->Count(0);
    // Columns are taken in pairs: 5 columns give (0,1) and (2,3), and column 4 is left out.
    for (std::int32_t c = 0, pair = 0; c + 1 < columns; c += 2, ++pair) {
        auto x = column(c);
        auto y = column(c + 1);
        y->setMinValidValue(a->MinValidValue());
        y->setMaxValidValue(a->MaxValidValue());
        // Column x becomes y's position array along dimension 0, which is where Update reads
        // positions and, for dates, the date-time dimension.
        y->setPositionArray(x, 0);
        y->setDateTimeDimension(dates ? 0 : -1);
        if (dates) x->setIsDateTime(true);
        auto series = chart->Series("", -1);
        series->setName(y->Name());
        series->setDArray(y);
        series->Update();
        // Every tenth pair lets events run and checks for cancel; series already added stay when
        // it returns.
        if (pair % 10 == 9) {
            pumpEvents();
            if (chart->isCanceled()) return;
        }
    }
}

}  // namespace kyd::chart
