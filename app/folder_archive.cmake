# zen_folder_archive: the working folder as one .zip file and back, with the tables checked
# by the engine before an import replaces anything (folder_archive.h). The web edition's
# page exports and imports through it (web_files.cpp); its tests run natively.
add_library(zen_folder_archive STATIC "${CMAKE_CURRENT_LIST_DIR}/folder_archive.cpp")
target_link_libraries(zen_folder_archive PUBLIC zen_db zen_platform)
target_include_directories(zen_folder_archive PUBLIC "${app_root}")
