// Test data: compiles only with the macro SCALE and the header "tint.hlsli", which exists
// nowhere on disk and is served by the test's include handler.
#include "tint.hlsli"

float4 PS_Configured() : SV_Target
{
    return TINT * SCALE;
}
