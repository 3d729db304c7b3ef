# Turns data/moon-series.tsv (the Moon's three series, one term a line) into the C++ table
# kmMoonSeries.inc that kmAstro.cpp includes. Runs at configure time; editing the TSV reconfigures.
set(_tsv ${CMAKE_CURRENT_LIST_DIR}/moon-series.tsv)
set(_out ${PROJECT_BINARY_DIR}/generated/game/state/kmMoonSeries.inc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_tsv})
file(STRINGS ${_tsv} _lines)
set(_V "")
set(_U "")
set(_W "")
set(_Uconst "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^#" OR _line MATCHES "^series")
    continue()
  endif()
  string(REPLACE "\t" ";" _cols "${_line}")
  list(LENGTH _cols _n)
  if(NOT _n EQUAL 11)
    message(FATAL_ERROR "moon-series.tsv: bad line: ${_line}")
  endif()
  list(GET _cols 0 _series)
  list(GET _cols 1 _coef)
  list(GET _cols 2 _fn)
  list(GET _cols 3 _bytm)
  list(SUBLIST _cols 4 7 _mult)
  list(JOIN _mult ", " _mult)
  if(_fn STREQUAL "const")
    set(_Uconst ${_coef})
    continue()
  endif()
  string(TOUPPER ${_fn} _fn)
  string(APPEND _${_series} "  {${_coef}, KM_MOON_${_fn}, ${_bytm}, {${_mult}}},\n")
endforeach()
file(CONFIGURE OUTPUT ${_out} CONTENT "// Generated from game/state/data/moon-series.tsv by data/moon-series.cmake: do not edit.
// Coefficient, function, multiplied by Tm, multipliers of l F D Ms Om X Lv.
static const kmMoonTerm kmMoonSeriesV[] = {
${_V}};
static const double kmMoonSeriesUConst = ${_Uconst};
static const kmMoonTerm kmMoonSeriesU[] = {
${_U}};
static const kmMoonTerm kmMoonSeriesW[] = {
${_W}};
" @ONLY)
