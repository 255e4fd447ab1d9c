#pragma once

// The boundary between the plug-in's audio processor and editor (JUCE) and its shared side: plain
// C, an opaque handle, 32-bit counts and lengths, byte blobs with their lengths, and callbacks
// that take the processor's context first. Every function accepts a null handle and null
// pointers and reports no error. Bytes handed across are valid only during the call.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*ostrel91_parameter_changed)(void* context, int32_t index, double value, int32_t notifyHost);
typedef void (*ostrel91_preview_start)(void* context, const float* left, const float* right, int32_t frameCount,
                                       double sampleRate);
typedef void (*ostrel91_preview_stop)(void* context);
typedef void (*ostrel91_snapshot_names)(void* context, const char* text);
typedef void (*ostrel91_state_changed)(void* context);
typedef int32_t (*ostrel91_host_is_processing)(void* context);
typedef void (*ostrel91_resize_request)(void* editorContext, double width, double height);
typedef void (*ostrel91_state_writer)(void* destination, const void* bytes, int32_t length);
typedef void (*ostrel91_name_callback)(void* context, const void* utf8, int32_t length);

// Any thread. The handle carries one reference, owned by the caller until destroy.
void* ostrel91_instance_create(int32_t instanceNumber, void* context, ostrel91_parameter_changed parameterChanged,
                               ostrel91_preview_start previewStart, ostrel91_preview_stop previewStop,
                               ostrel91_snapshot_names snapshotNames, ostrel91_state_changed stateChanged,
                               ostrel91_host_is_processing hostIsProcessing);
// Any thread; off the main thread the shutdown runs later on it.
void ostrel91_instance_destroy(void* handle);
// Main thread.
void* ostrel91_instance_create_view(void* handle, void* editorContext, ostrel91_resize_request requestResize);
void ostrel91_view_release(void* handle, void* view);
void ostrel91_instance_editor_size(void* handle, double* width, double* height);
// Any thread.
void ostrel91_editor_limits(double* minWidth, double* minHeight, double* maxWidth, double* maxHeight);
// The state as it stands at the call, on whatever thread the host saves on, without waiting for
// the main thread: `hostValues` (null, or `hostValueCount` of them) are the host parameters'
// values the processor holds now, NaN for one nobody has set or reported yet; `hostProgram` the
// program the host is shown, -1 for none.
void ostrel91_instance_copy_state(void* handle, const double* hostValues, int32_t hostValueCount, int32_t hostProgram,
                                  void* destination, ostrel91_state_writer writer);
// Returns the host program the state's sound comes from, for the host to be shown at once; -1 for
// none or unknown. The sound itself is restored on the main thread.
int32_t ostrel91_instance_set_state(void* handle, const void* bytes, int32_t length);
int32_t ostrel91_program_count(void);
void ostrel91_program_name(int32_t index, void* context, ostrel91_name_callback callback);
// Main thread.
int32_t ostrel91_instance_current_program(void* handle);
void ostrel91_instance_set_program(void* handle, int32_t index);
void ostrel91_instance_apply_parameter(void* handle, int32_t index, double value);
int32_t ostrel91_instance_parameter_under_mouse(void* handle);
// Any thread.
void ostrel91_instance_log(void* handle, const char* line);

#ifdef __cplusplus
}
#endif
