# SPDX-License-Identifier: MIT
# The program in a web page: the same program and platform compiled with emscripten, the
# page's front-end in place of the host's, the browser's decoders in place of the native
# picture libraries. Everything the page needs is put into web/dist.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "QEL_WEB needs emscripten: emcmake cmake -S . -B build-web -DQEL_WEB=ON")
endif()

# emcc's optimizer loads its JavaScript modules through Node.js, which finds them only
# there on a Node.js that is not Debian's own.
set(qel_web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${qel_web_env})

# A page is downloaded: no debug sections in what it loads.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -DNDEBUG")
set(CMAKE_EXE_LINKER_FLAGS_RELWITHDEBINFO "-O2")

set(QEL_WEB_DIST ${PROJECT_SOURCE_DIR}/web/dist)
# The program ends through exceptions (errors, the end of the program); its waits give
# the browser its turn by unwinding the stack.
set(qel_web_flags -fexceptions)
add_compile_options(${qel_web_flags} "SHELL:-include ${PROJECT_SOURCE_DIR}/src/platform/frontends/web/compat.h")

file(GLOB qel_web_sources CONFIGURE_DEPENDS
     src/base/*.cpp src/platform/*.cpp src/platform/pc/*.cpp src/platform/dos/*.cpp
     src/state/*.cpp src/browser/*.cpp src/ui/*.cpp src/loading/*.cpp src/saving/*.cpp src/effects/*.cpp
     src/loading/web/*.cpp src/platform/frontends/web/*.cpp
     src/platform/frontends/headless/*.cpp)
# The native decoders and quantiser; the browser's stand in for them (src/loading/web).
list(REMOVE_ITEM qel_web_sources
     ${PROJECT_SOURCE_DIR}/src/loading/png_reader.cpp
     ${PROJECT_SOURCE_DIR}/src/loading/gif_reader.cpp
     ${PROJECT_SOURCE_DIR}/src/loading/jpeg_reader.cpp
     ${PROJECT_SOURCE_DIR}/src/loading/quantiser.cpp)
# The batch's conversion of one file, for the page's batch worker (the driver and its
# worker processes stay native).
foreach(converter convert png_export report batch_frontend workers work_folder)
  list(APPEND qel_web_sources ${PROJECT_SOURCE_DIR}/src/batch/${converter}.cpp)
endforeach()
# The front-ends' shared pieces that need no host library.
foreach(shared common/bios_keys common/idle_wait common/host_clock common/picture_scaler common/program_run
               common/screenshot common/indexed_png window/window_layout)
  list(APPEND qel_web_sources ${PROJECT_SOURCE_DIR}/src/platform/frontends/${shared}.cpp)
endforeach()

add_executable(qel_web src/app/web_main.cpp src/app/web_batch.cpp ${qel_web_sources})
target_include_directories(qel_web PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(qel_web PRIVATE ${qel_source_warnings})
set_target_properties(qel_web PROPERTIES OUTPUT_NAME qel SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${QEL_WEB_DIST})
target_link_options(qel_web PRIVATE ${qel_web_flags}
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144
  -sMODULARIZE -sEXPORT_NAME=createQel -sENVIRONMENT=web,worker
  -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME=0 -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,ccall,UTF8ToString -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_qel_web_convert,_qel_web_result_name)

# A runtime function that the module's JavaScript or the page calls and this emscripten
# does not put into qel.js fails the build here, not in a user's browser.
find_program(QEL_NODE node REQUIRED)
add_custom_command(TARGET qel_web POST_BUILD
                   COMMAND ${QEL_NODE} ${PROJECT_SOURCE_DIR}/tools/check_web_runtime.mjs ${QEL_WEB_DIST}/qel.js
                           ${PROJECT_SOURCE_DIR}/web/page/page.js ${PROJECT_SOURCE_DIR}/web/page/batch-worker.js
                   COMMENT "Checking the runtime functions the page's code calls"
                   VERBATIM)

# The page and its assets beside the program.
file(GLOB qel_web_assets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/page/*)
add_custom_target(qel_web_page ALL
                  COMMAND ${CMAKE_COMMAND} -E make_directory ${QEL_WEB_DIST}
                  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qel_web_assets} ${QEL_WEB_DIST}
                  DEPENDS ${qel_web_assets})

# The page's libraries from npm (web/package.json, pinned in its lock file), bundled into
# one script; node_modules is installed from the lock when it is missing or older.
find_program(QEL_NPM npm REQUIRED)
set(qel_web_npm_stamp ${PROJECT_SOURCE_DIR}/web/node_modules/.package-lock.json)
add_custom_command(OUTPUT ${qel_web_npm_stamp}
                   COMMAND ${QEL_NPM} ci --no-audit --no-fund
                   WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/web
                   DEPENDS ${PROJECT_SOURCE_DIR}/web/package.json ${PROJECT_SOURCE_DIR}/web/package-lock.json)
add_custom_command(OUTPUT ${QEL_WEB_DIST}/vendor.js
                   COMMAND ${PROJECT_SOURCE_DIR}/web/node_modules/.bin/esbuild ${PROJECT_SOURCE_DIR}/web/vendor.mjs
                           --bundle --minify --format=iife --target=es2020 --log-level=warning
                           --outfile=${QEL_WEB_DIST}/vendor.js
                   DEPENDS ${qel_web_npm_stamp} ${PROJECT_SOURCE_DIR}/web/vendor.mjs)
add_custom_target(qel_web_vendor ALL DEPENDS ${QEL_WEB_DIST}/vendor.js)
