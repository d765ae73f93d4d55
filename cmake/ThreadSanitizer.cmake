# ThreadSanitizer (-DORVANTA_TSAN=ON) for the code that runs on more than one
# thread, and their tests:
#  - the sound layer, whose mixer runs on SDL's audio thread, and the player
#    that starts, stops and releases sounds on the main thread;
#  - the render resources, whose picture workers decode and size a
#    document's pictures beside the loading thread, and the picture decoders
#    of platform/picture that run on those workers;
#  - the device's storage thread, which makes pictures' texture storage on a
#    context sharing the drawing one's objects (platform/gfx);
#  - the window layer's single-instance claim, whose start-up watch answers
#    other instances on a thread of its own while the main thread loads the
#    scene, and the program that claims it (the player's process tests);
#  - the player's photo show, whose cases run the picture workers, the
#    storage thread and the drawing thread together: the test program is
#    instrumented too, since what it hands the workers (shared pictures,
#    their documents) is released on either side.
# Everything else runs on the thread that calls it; it is built plain, which
# keeps the build small, and every program links the sanitizer's runtime.
# Line tables (-g1) are all the reports need to name function, file and
# line; the full debug information would only lengthen the build.
if(NOT ORVANTA_TSAN)
  return()
endif()
if(ORVANTA_SANITIZE OR ORVANTA_FUZZ)
  message(FATAL_ERROR "ORVANTA_TSAN does not combine with AddressSanitizer")
endif()
add_link_options(-fsanitize=thread)
set(ORVANTA_TSAN_TARGETS
  platform_audio player test_platform_audio test_player_sound test_player_soak
  render_resources platform_picture platform_gfx test_render_resources test_platform_gfx_storage
  platform_win test_platform_win test_player_process test_player_show)
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orvanta_thread_sanitize_targets)
function(orvanta_thread_sanitize_targets)
  foreach(target IN LISTS ORVANTA_TSAN_TARGETS)
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
    endif()
  endforeach()
endfunction()
