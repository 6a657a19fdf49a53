{
  "targets": [
    {
      "target_name": "caseconv",
      "sources": ["src/addon.cpp", "<!@(node scripts/sources.js)"],
      "include_dirs": ["<!(node scripts/sources.js --root)"],
      "defines": ["NAPI_VERSION=8"],
      "cflags!": ["-fno-exceptions", "-fno-rtti"],
      "cflags_cc!": ["-fno-exceptions", "-fno-rtti", "-std=gnu++17"],
      "cflags_cc": ["-std=c++20", "-fexceptions", "-O2", "-fvisibility=hidden"],
      "xcode_settings": {
        "GCC_ENABLE_CPP_EXCEPTIONS": "YES",
        "CLANG_CXX_LANGUAGE_STANDARD": "c++20",
        "OTHER_CPLUSPLUSFLAGS": ["-fexceptions"]
      }
    }
  ]
}
