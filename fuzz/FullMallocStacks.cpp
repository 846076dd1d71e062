// libgsf and GLib are built without frame pointers, so the fast unwinder
// stops in g_malloc and a libgsf leak could not be told from ours: the
// harnesses that reach libgsf record whole malloc stacks.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
