shared {
 /* } { */ // }
 void f() { { } }
}
varyings { flat int id; smooth vec4 c; vec2 a[2]; }
