# The user a run acts as (board_user.h): the rules on every host, the switch
# itself where the host has one.
if(WIN32)
  set(board_user_host_source board_user_windows.cc)
else()
  set(board_user_host_source board_user_posix.cc)
endif()
add_library(platform_user board_user.cc ${board_user_host_source})
listpage_warnings(platform_user)

listpage_test(platform_user_test board_user_test.cc)
target_link_libraries(platform_user_test PRIVATE platform_user)
