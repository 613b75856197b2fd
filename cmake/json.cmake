# JSON as the build files write it: each text quoted here, once.

# Sets OUT to TEXT as a JSON string, quoted, its backslashes, quotes and
# control characters escaped.
#   brew_json_string(OUT TEXT)
function(brew_json_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()
