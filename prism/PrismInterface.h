// _clsPrism: the view-format interface through which the viewer drives a chart
// server without knowing its class. The virtual members are in the interface's
// slot order; implementations (the chart server's entry class, the reference
// class clsPrism) derive from it and answer IID__clsPrism.
//
// Conventions:
// - property get is the plain name, property let is "set" + name;
// - failures are raised as com::ComError;
// - a by-reference argument is a pointer (or reference when required) that
//   the callee may change; an optional by-reference argument left out is
//   nullptr, and a pointer to a Variant that is missing counts as left out;
// - an optional by-value Variant left out is Variant::missing().
#pragma once

#include <cstdint>

#include "platform/com/Object.h"
#include "platform/com/PlainArray.h"
#include "platform/com/Variant.h"
#include "prism/Identifiers.h"
#include "prism/dtView.h"

namespace kyd::prism {

class _clsPrism : public virtual com::Object {
public:
    static constexpr com::Guid IID = IID__clsPrism;

    // 1: makes the view visible.
    virtual void Show(std::int32_t* style = nullptr, com::Variant* ownerform = nullptr) = 0;
    // 2: one selection of values: DataSeries is a Single array indexed
    // (location, parameter, time step), lower bounds 1; the lists are
    // one-dimensional string arrays from 1 of the matching counts.
    virtual void Add(com::PlainArray& DataSeries, com::Variant* sngMisVal = nullptr,
                     com::Variant* strLocLst = nullptr, com::Variant* strParLst = nullptr,
                     com::Variant* varTimlst = nullptr) = 0;
    // 3, 4
    virtual void Clear() = 0;
    virtual void Delete() = 0;
    // 5, 6: the view's window position, size and state.
    virtual void GetSize(com::Variant* lngLeft = nullptr, com::Variant* lngTop = nullptr,
                         com::Variant* lngHeight = nullptr, com::Variant* lngWidth = nullptr,
                         com::Variant* lngWindowState = nullptr) = 0;
    virtual void SetSize(const com::Variant& lngLeft = com::Variant::missing(),
                         const com::Variant& lngTop = com::Variant::missing(),
                         const com::Variant& lngHeight = com::Variant::missing(),
                         const com::Variant& lngWidth = com::Variant::missing(),
                         const com::Variant& lngWindowState = com::Variant::missing()) = 0;
    // 7, 8
    virtual void GetProperty(dtView dtViewPropertyType, com::Variant& varPropery) = 0;
    virtual void SetProperty(dtView dtViewPropertyType, com::Variant& varPropery) = 0;
    // 9, 10: whether the view redraws after each change.
    virtual bool Repaint() = 0;
    virtual void setRepaint(bool value) = 0;
    // 11, 12: the value that marks a missing datum.
    virtual float MissingValue() = 0;
    virtual void setMissingValue(float value) = 0;
    // 13
    virtual void EnsureVisible(com::Variant* strLocation = nullptr, com::Variant* strParameter = nullptr,
                               com::Variant* varTime = nullptr) = 0;
    // 14: called once before first use with the chart settings file (or an
    // empty text); whether initialisation succeeded.
    virtual bool Initialize(com::Variant* strIniFile = nullptr) = 0;
    // 15, 16
    virtual bool RollingIsAvailable() = 0;
    virtual void setRollingIsAvailable(bool value) = 0;
    // 17: releases the view.
    virtual bool Terminate() = 0;
    // 18-25: dimensions on the axes (1 parameter, 2 location, 3 time; -1 none)
    // and the position along the rolling dimension.
    virtual std::int32_t FirstAxisKYDDIM() = 0;
    virtual void setFirstAxisKYDDIM(std::int32_t value) = 0;
    virtual std::int32_t SecondAxisKYDDIM() = 0;
    virtual void setSecondAxisKYDDIM(std::int32_t value) = 0;
    virtual std::int32_t RollingAxisKydDim() = 0;
    virtual void setRollingAxisKydDim(std::int32_t value) = 0;
    virtual std::int32_t Current() = 0;
    virtual void setCurrent(std::int32_t value) = 0;
    // 26
    virtual void Hide() = 0;
};

}  // namespace kyd::prism
