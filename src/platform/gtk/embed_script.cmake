# cmake -DINPUT=page_bridge.js -DOUTPUT=x.cpp -P embed_script.cmake: the script as the C++ string
# `vesk::platform::gtk::kPageBridgeScript`, in a raw literal whose end it must not contain.
file(READ ${INPUT} text)
string(FIND "${text}" ")vesk_js\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw literal's end )vesk_js\"")
endif()
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; edit that file.\nnamespace vesk::platform::gtk {\nextern const char kPageBridgeScript[];\nconst char kPageBridgeScript[] = R\"vesk_js(${text})vesk_js\";\n}  // namespace vesk::platform::gtk\n")
