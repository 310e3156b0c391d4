// Film-strip display: placeholder until the component lands.
