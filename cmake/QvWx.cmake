# Two imported targets for wxWidgets: qv::wxbase for window-free logic (base, net, xml) and qv::wxgui for
# windows. wx-config gives base-only code wxUSE_GUI=0, so a window header pulled into logic shows up early.
find_program(WX_CONFIG wx-config REQUIRED)

function(qv_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs} OUTPUT_VARIABLE cflags OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs} OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
  set(incs)
  set(opts)
  foreach(f IN LISTS cflags)
    if(f MATCHES "^-I(.*)")
      list(APPEND incs ${CMAKE_MATCH_1})
    else()
      list(APPEND opts ${f})
    endif()
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  # System include: warnings inside wx headers are not ours to fix.
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${incs}"
                        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${incs}"
                        INTERFACE_COMPILE_OPTIONS "${opts}"
                        INTERFACE_LINK_LIBRARIES "${ldflags}")
endfunction()

qv_wx_target(qv::wxbase "base,net,xml")
qv_wx_target(qv::wxgui "core,adv,html,stc,richtext,base,net,xml")
