/*
 * Supplies DataStream's out-of-line virtual destructor, which does nothing.
 */
#include "settings/DataStream.h"

DataStream::~DataStream() = default;
