// The date, number and locale services the program takes from the classic
// language runtime, in one include.
#pragma once

#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/DateValue.h"
#include "platform/runtime/LocaleInfo.h"
#include "platform/runtime/MonthNames.h"
#include "platform/runtime/NumberFormat.h"
