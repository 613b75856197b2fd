// The fields of a drink's objects, as em++ lays out the designs' classes,
// with the values they hold.
#pragma once

#include "menu/answer.h"

namespace brewweb {

// Writes into each object of `objects` whose type is one of the designs'
// classes, or a pointer, its fields as JSON: each one's offset, name, type
// and value, nested layers and bases with their own inside them. Reads the
// objects' memory: call it while they live (Wanted::readFields).
void readFields(brewmenu::Objects& objects);

}  // namespace brewweb
