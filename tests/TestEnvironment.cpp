// Linked into every test executable: the environment the tests expect, unless the caller set it.
#include <cstdlib>

namespace
{
struct TestEnvironment
{
    TestEnvironment()
    {
        setenv("QEN_NO_MESSAGE_BOX", "1", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("QEN_SOURCE_DIR", QEN_SOURCE_DIR, 0);
    }
} gTestEnvironment;
} // namespace
