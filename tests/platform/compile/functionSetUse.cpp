// One use of a function set, picked by USE_*, compiled alone against the interface headers: a
// function set is used through references, and copying, assigning or taking its address does
// not compile.
#include <maya/MFnArrayAttrsData.h>

unsigned int use(MFnArrayAttrsData& points) {
#if defined(USE_COPY)
    MFnArrayAttrsData copy(points);
    return copy.count();
#elif defined(USE_ASSIGN)
    MFnArrayAttrsData other;
    other = points;
    return other.count();
#elif defined(USE_ADDRESS)
    MFnArrayAttrsData* address = &points;
    return address->count();
#else
    MFnArrayAttrsData& same = points;
    MFnArrayAttrsData fresh;
    fresh.setObject(same.object());
    return fresh.count();
#endif
}
