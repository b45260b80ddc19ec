// VesselFuzz.h: the fuzzing entry of the vessel's readers of host records. Pure code.
#pragma once

#include <cstddef>
#include <cstdint>

// Builds from bytes what a host hands a vessel visual (animation records whose components
// link to any other, themselves included, with any mesh and group numbers and parameters; a
// mesh list of empty and full entries; exhaust, beacon and flight values; event indices) and
// runs every vessel rule over it. Always answers 0; faults show as sanitizer reports.
int FuzzVesselRecords(const uint8_t* data, std::size_t size);
