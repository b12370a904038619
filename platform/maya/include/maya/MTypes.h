#pragma once
// Basic definitions shared by every header of the host interface.
#include <maya/MTypes.h>
#include <cstdint>

#define MAYA_API_VERSION 201402

// Marks what a plug-in exports to the host: on Windows its DLL exports. Elsewhere the host
// finds the entry points and the version string by the declarations MFnPlugin.h makes.
#ifdef _WIN32
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLUGIN_EXPORT
#endif
#define OPENMAYA_EXPORT __attribute__((visibility("default")))

#define MStatusAssert(cond, msg)

class MStatus;
class MString;
class MObject;

typedef unsigned int MUint;
typedef std::int64_t MInt64;

// Fixed-size arrays the interface passes by reference, at global scope as the platform declares
// them. CUDA declares structs of the same names in every device source: an interface header
// included by one stops its compile, which keeps the host interface out of device code.
typedef short short2[2];
typedef short short3[3];
typedef int int2[2];
typedef int int3[3];
typedef int int4[4];
typedef long long2[2];
typedef long long3[3];
typedef float float2[2];
typedef float float3[3];
typedef float float4[4];
typedef double double2[2];
typedef double double3[3];
typedef double double4[4];
