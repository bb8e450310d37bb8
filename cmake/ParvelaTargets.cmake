# One static library per top folder of src/, made of every source below it, so that adding a file
# needs no edit here. Forms (.ui) and resources (.qrc) are picked up the same way.
function(parvela_folder_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.h ${folder}/*.ui ${folder}/*.qrc)
  if(NOT sources)
    # A folder with no code yet still makes its library, so that the others can link it.
    set(sources ${CMAKE_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "int ${name}_is_empty = 0;\n")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${folder})
endfunction()

# One test executable per tests/**/tst_*.cpp, linked with every library and the test support code.
# A test whose file name ends in _mariadb.cpp is labelled "mariadb": make test runs it against
# its private server.
function(parvela_add_tests folder)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${folder}/tst_*.cpp)
  foreach(test_source ${tests})
    get_filename_component(test_name ${test_source} NAME_WE)
    add_executable(${test_name} ${test_source})
    target_link_libraries(${test_name} PRIVATE parvela_test_support)
    add_test(NAME ${test_name} COMMAND ${test_name})
    set_tests_properties(${test_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox;PARVELA_SOURCE_DIR=${PROJECT_SOURCE_DIR};PARVELA_DATA_DIR=${PARVELA_DATA_OUTPUT_DIR}"
      TIMEOUT 600)
    if(test_name MATCHES "_mariadb$")
      set_tests_properties(${test_name} PROPERTIES LABELS mariadb)
    endif()
  endforeach()
endfunction()
