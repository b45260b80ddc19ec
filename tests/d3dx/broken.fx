// Test data: line 5 names a variable that does not exist.

float4 PS_Broken(float4 position : SV_Position) : SV_Target
{
    return position * undefinedColour;
}
