#pragma once
// A module's pins declared once, as data: pinProperties answers from the
// table instead of repeating the record filling for every pin.

#include <cstddef>

#include "host_interface/se_records.h"

template <class M>
struct PinSpec {
  const char* label;
  int direction;
  int datatype;
  const char* initial_value;
  const char* type_hint;
  int flags;
  void* (*bound)(M&);  // the member the host keeps current, or null
};

// Fills p from entry index of the table; false past its end.
template <class M, size_t N>
bool describePin(const PinSpec<M> (&table)[N], M& module, int index, SEPinProperties* p) {
  if (!p || index < 0 || static_cast<size_t>(index) >= N) return false;
  const PinSpec<M>& entry = table[index];
  p->bound_variable = entry.bound ? entry.bound(module) : nullptr;
  p->direction = entry.direction;
  p->datatype = entry.datatype;
  p->label = entry.label;
  p->initial_value = entry.initial_value;
  if (entry.type_hint) p->type_hint = entry.type_hint;
  p->flags = entry.flags;
  return true;
}

// N rows described by one entry, row i bound to element i of a member
// array (the loader's 255 slot texts); false past the last row.
template <class M, class T, size_t N>
bool describeRepeatedPin(const PinSpec<M>& entry, T (M::*array)[N], M& module, int row,
                         SEPinProperties* p) {
  if (!p || row < 0 || static_cast<size_t>(row) >= N) return false;
  const PinSpec<M> one[] = {entry};
  describePin(one, module, 0, p);
  p->bound_variable = &(module.*array)[row];
  return true;
}

// A table that opens with N rows of one entry, row i bound to element i of
// a member array (the loader's 255 slot texts), and goes on with the table
// of the other pins.
template <class M, class T, size_t N, size_t R>
struct LeadingRowsTable {
  PinSpec<M> row;
  T (M::*array)[N];
  PinSpec<M> rest[R];
};

template <class M, class T, size_t N, size_t R>
bool describePin(const LeadingRowsTable<M, T, N, R>& table, M& module, int index,
                 SEPinProperties* p) {
  if (index < 0) return false;
  if (static_cast<size_t>(index) < N)
    return describeRepeatedPin(table.row, table.array, module, index, p);
  return describePin(table.rest, module, index - static_cast<int>(N), p);
}

// The bound-member accessor for a table entry: bind<&Module::member>.
template <auto Member>
struct MemberOwner;
template <class C, class T, T C::*Member>
struct MemberOwner<Member> {
  static void* address(C& module) { return &(module.*Member); }
};
template <auto Member>
constexpr auto bind = &MemberOwner<Member>::address;
