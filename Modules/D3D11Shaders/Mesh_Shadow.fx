// Mesh_Shadow.fx: ground shadows of meshes, flattened onto the ground by the matrix. The
// stencil lets each pixel be darkened once however many parts overlap.
//
// The matrix is row-vector, uploaded untransposed (row_major, mul(float4(p, 1), M)).

cbuffer ShadowMatrix : register(b0)
{
    row_major float4x4 shadowTransform;  // (mesh x) flattening x view-projection
};

cbuffer ShadowColour : register(b0)
{
    float4 shadowDarkness;  // (d, d, d, d)
};

float4 VS_Shadow(float3 position : POSITION) : SV_POSITION
{
    return mul(float4(position, 1.0f), shadowTransform);
}

float4 PS_Shadow(float4 position : SV_POSITION) : SV_TARGET
{
    return float4(0.0f, 0.0f, 0.0f, shadowDarkness.a);
}
